/*
 * Runs one trade log import on a worker thread and hands its outcome back to the thread the object
 * lives in. start() launches work(), which opens its own store, skips a catch-up with nothing to
 * do, and queues progress signals and a final deliver(). The atomic cancel flag is what the
 * object's thread changes while work() runs; started_ and delivered_ stay off the worker.
 */
#include "log_import_run.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include "log_import.h"

namespace {

std::atomic<int> runningImports{0};

} // namespace

LogImportRun::LogImportRun(QString databasePath, QString logPath, bool ownLog, Kind kind, QObject* parent)
    : QObject(parent), databasePath_(std::move(databasePath)), logPath_(std::move(logPath)), ownLog_(ownLog), kind_(kind)
{
}

LogImportRun::~LogImportRun()
{
    cancel();
    if (thread_) {
        thread_->wait();
        delete thread_;
    }
    // An outcome still queued is dropped with the object, so the count start() raised is given
    // back here instead of in deliver().
    if (started_ && !delivered_)
        --runningImports;
    delivered_ = true;
}

int LogImportRun::running() { return runningImports.load(); }

void LogImportRun::start()
{
    if (started_)
        return;
    started_ = true;
    ++runningImports;
    thread_ = QThread::create([this] { work(); });
    thread_->start();
}

void LogImportRun::cancel() { cancel_ = true; }

void LogImportRun::work()
{
    storage::ImportReport report;
    QString error, notice;
    // The queued call holds copies, because the locals of work() may be gone when it runs.
    const auto done = [&] {
        QMetaObject::invokeMethod(
            this, [this, report, error, notice] { deliver(report, error, notice); }, Qt::QueuedConnection);
    };
    // A catch-up never makes a database for a log that is not there.
    if (kind_ == Kind::CatchUp && !QFileInfo(logPath_).isFile()) {
        done();
        return;
    }
    storage::TradeStore store(databasePath_);
    {
        // This lock spans the opening only, not the import.
        QMutexLocker lock(&storage::tradeStoreOpening());
        if (!store.open(&notice, &error)) {
            done();
            return;
        }
    }
    if (kind_ == Kind::CatchUp && !storage::logCatchUpNeeded(store, logPath_, &error)) {
        done();
        return;
    }
    storage::ImportOptions options;
    options.ownLog = ownLog_;
    options.cancel = &cancel_;
    options.progress = [this](qint64 read, qint64 total) {
        QMetaObject::invokeMethod(this, [this, read, total] { Q_EMIT progress(read, total); }, Qt::QueuedConnection);
    };
    report = store.importLog(logPath_, options, &error);
    done();
}

void LogImportRun::deliver(const storage::ImportReport& report, const QString& error, const QString& notice)
{
    if (delivered_)
        return;
    delivered_ = true;
    Q_EMIT finished(report, error, notice);
    --runningImports;
}
