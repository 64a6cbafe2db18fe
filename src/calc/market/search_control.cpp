/*
 * A per-thread pointer to the running search's control lets deep loops stop by throwing.
 */
#include "search_control.h"

#include "lp.h"

namespace calc {

namespace {

thread_local const SearchControl* currentControl = nullptr;

} // namespace

SearchScope::SearchScope(const SearchControl* control) noexcept : outer_(currentControl)
{
    if (control != nullptr)
        currentControl = control;
}

// Scopes must end in reverse order, or a stale control comes back.
SearchScope::~SearchScope() { currentControl = outer_; }

void searchCheckpoint()
{
    if (currentControl != nullptr && currentControl->stopRequested())
        throw SearchStopped();
}

void releaseSearchMemory() { lp::releaseThreadMemory(); }

} // namespace calc
