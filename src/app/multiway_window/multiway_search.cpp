#include "multiway_search.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {

std::mutex holdLock;
std::condition_variable holdChanged;
bool holding = false;                // under holdLock
std::set<const SearchTask*> heldTasks; // under holdLock; released by whoever wakes them
std::atomic<int> heldCount{0};       // heldTasks' size, for settled()
std::atomic<int> pendingCount{0};    // searches whose windows have not taken their last answer

} // namespace

void SearchTask::stop()
{
    control_.requestStop();
    // Released here, not when its thread wakes, so that a script sees it
    // searching again at once.
    const std::lock_guard lock(holdLock);
    if (heldTasks.erase(this) > 0)
        heldCount = static_cast<int>(heldTasks.size());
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
    heldTasks.insert(this);
    heldCount = static_cast<int>(heldTasks.size());
    holdChanged.wait(lock, [this] { return heldTasks.count(this) == 0; });
}

void endSearch(std::shared_ptr<SearchTask>& task)
{
    if (task)
        task->stop();
    task.reset();
}

namespace MultiwaySearches {

Pending::Pending() { ++pendingCount; }
Pending::~Pending() { --pendingCount; }

QThreadPool* pool()
{
    // Gone at exit, once the searches its windows stopped have ended.
    static QThreadPool threads;
    static const bool sized = [] {
        threads.setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return true;
    }();
    (void)sized;
    return &threads;
}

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
    if (!held) {
        heldTasks.clear();
        heldCount = 0;
    }
    holdChanged.notify_all();
}

} // namespace MultiwaySearches
