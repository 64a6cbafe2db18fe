#include "multiway_search.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex holdLock;
std::condition_variable holdChanged;
bool holding = false;           // under holdLock
std::atomic<int> heldCount{0};  // searches waiting in answered()
std::atomic<int> pendingCount{0}; // searches whose windows have not taken their last answer

} // namespace

void SearchTask::stop()
{
    control_.requestStop();
    // Under the lock, so that a search about to wait sees the stop.
    const std::lock_guard lock(holdLock);
    holdChanged.notify_all();
}

void SearchTask::answered()
{
    if (answeredOnce_)
        return;
    answeredOnce_ = true;
    std::unique_lock lock(holdLock);
    if (!holding || control_.stopRequested())
        return;
    ++heldCount;
    holdChanged.wait(lock, [this] { return !holding || control_.stopRequested(); });
    --heldCount;
}

namespace MultiwaySearches {

Pending::Pending() { ++pendingCount; }
Pending::~Pending() { --pendingCount; }

bool settled() { return pendingCount.load() <= heldCount.load(); }

void waitUntilSettled()
{
    // An answer is handed over before its search counts as held or done:
    // one more round of events after settling delivers it, and may start
    // other searches (a split's break-even prices).
    for (;;) {
        QCoreApplication::processEvents();
        if (settled()) {
            QCoreApplication::processEvents();
            if (settled())
                return;
        }
        QThread::msleep(1);
    }
}

void hold(bool held)
{
    const std::lock_guard lock(holdLock);
    holding = held;
    holdChanged.notify_all();
}

} // namespace MultiwaySearches
