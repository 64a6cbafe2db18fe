#pragma once

#include <atomic>

namespace calc {

// What another thread may ask of a running search: to stop. A search
// looks at it at its checkpoints, between splits, never inside one.
class SearchControl {
public:
    void requestStop() noexcept { stop_.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return stop_.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> stop_{false};
};

// Thrown at a checkpoint of a search asked to stop; the searches' entry
// points catch it and answer with what they have.
struct SearchStopped {};

// The control of the search running on this thread, for the loops deep
// below the entry points (the lattice walks), which do not see the query.
// Scopes nest: an inner search without a control leaves the outer one's.
class SearchScope {
public:
    explicit SearchScope(const SearchControl* control) noexcept;
    ~SearchScope();
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;

private:
    const SearchControl* outer_;
};

// Throws SearchStopped when the search on this thread has been asked to
// stop.
void searchCheckpoint();

// Frees what the searches keep for this thread (the linear solver's
// environment): a pool thread calls it after each search, since its
// threads may end where nothing frees it.
void releaseSearchMemory();

} // namespace calc
