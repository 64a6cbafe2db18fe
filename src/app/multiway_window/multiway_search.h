#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <utility>

#include "market/search_control.h"

// One search of the multi-way window, run on the thread pool on copies of
// plain values; it never touches a widget. The window asks it to stop when
// an edit supersedes it or the user presses Esc.
class SearchTask {
public:
    const calc::SearchControl* control() const { return &control_; }
    // Asks the search to stop, and wakes it where it is held.
    void stop();
    bool stopped() const { return control_.stopRequested(); }
    // Called on the search's thread after each answer it hands over:
    // after the first, while searches are held, it waits to be released
    // or stopped.
    void answered();

private:
    calc::SearchControl control_;
    bool answeredOnce_ = false; // only the search's own thread reads it
};

// The window is done with a search: it stops, and wakes where it is held
// (a search may still be held after its last answer).
void endSearch(std::shared_ptr<SearchTask>& task);

// The searches of every multi-way window, as a script sees them.
namespace MultiwaySearches {
// Every search has finished or is held after its first answer, and each
// answer given has been handed to its window.
bool settled();
// Runs the event loop until settled: the scenario runner after each
// command, and the tests after a click that searches.
void waitUntilSettled();
// While held, each search pauses after its first answer until released
// or stopped.
void hold(bool held);

// The threads the searches run on: enough that the few a script holds
// never keep a new one from starting.
QThreadPool* pool();

// Counts a search from its start until its window has taken its last
// answer (the scenario runner waits for that).
class Pending {
public:
    Pending();
    ~Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};
} // namespace MultiwaySearches

// Runs work(task, give) on the thread pool; each Answer it gives is handed
// to take on owner's thread, in order. work must only use what it was
// given by value.
template <class Answer, class Work, class Take>
std::shared_ptr<SearchTask> startSearch(QObject* owner, Work work, Take take)
{
    auto task = std::make_shared<SearchTask>();
    auto* watcher = new QFutureWatcher<Answer>(owner);
    // Counted until the last answer is taken, or the watcher goes with
    // its window.
    auto pending = std::make_shared<std::unique_ptr<MultiwaySearches::Pending>>(
        std::make_unique<MultiwaySearches::Pending>());
    QObject::connect(watcher, &QFutureWatcherBase::resultReadyAt, owner,
        [watcher, take = std::move(take)](int index) { take(watcher->resultAt(index)); });
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher, pending] {
        pending->reset();
        watcher->deleteLater();
    });
    watcher->setFuture(QtConcurrent::run(MultiwaySearches::pool(), [task, work = std::move(work)](QPromise<Answer>& promise) {
        work(*task, [&promise, &task](Answer answer) {
            promise.addResult(std::move(answer));
            task->answered();
        });
        calc::releaseSearchMemory();
    }));
    return task;
}
