#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

#include "trade_store.h"

class QThread;

// One import of a trade log on a thread of its own, with its own
// connection to the database, since a Qt SQL connection serves only the
// thread that made it. The window stays live; what a cancelled import
// committed stays.
class LogImportRun : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Import, // "Import trade log...": every block the database lacks
        CatchUp // at start and after a save: only where the log's length differs from the recorded one
    };
    LogImportRun(QString databasePath, QString logPath, bool ownLog, Kind kind, QObject* parent = nullptr);
    // Cancels the import and waits for its thread.
    ~LogImportRun() override;

    void start();
    void cancel();
    bool isRunning() const { return started_ && !delivered_; }
    // Imports started whose outcome has not yet reached the window, for
    // the scenario runner to wait on.
    static int running();

Q_SIGNALS:
    // Bytes read, of total.
    void progress(qint64 done, qint64 total);
    // notice: the database was set aside when opened (see TradeStore::open).
    void finished(const storage::ImportReport& report, const QString& error, const QString& notice);

private:
    void work();
    void deliver(const storage::ImportReport& report, const QString& error, const QString& notice);

    QString databasePath_, logPath_;
    bool ownLog_;
    Kind kind_;
    std::atomic<bool> cancel_{false};
    QThread* thread_ = nullptr;
    bool started_ = false;
    bool delivered_ = false;
};
