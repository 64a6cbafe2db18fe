#pragma once
// The queries that store a trade, prepared once for the many blocks of a
// save or an import; shared by trade_store.cpp and log_import.cpp.
#include "trade_store.h"

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace storage {

// A failed query's error for the user: another program holding the
// database at path in the words every write uses, else the driver's text.
QString queryFailure(const QSqlError& error, const QString& path);
// What went wrong with the database in words where SQLite says (read only,
// full, damaged...), else the driver's text.
QString databaseErrorText(const QSqlError& error);

// A statement on the connection's own SQLite handle, for the statements
// run once a block or a leg: Qt SQL names each bound value afresh and
// hands SQLite UTF-16, which costs more than the insert itself. Texts
// bound stay held until reset().
class NativeStatement {
public:
    NativeStatement() = default;
    ~NativeStatement();
    NativeStatement(const NativeStatement&) = delete;
    NativeStatement& operator=(const NativeStatement&) = delete;

    bool prepare(sqlite3* db, const char* sql);
    void bind(int index, const QString& text);
    void bindUtf8(int index, QByteArray text);
    void bindBlob(int index, const QByteArray& bytes);
    void bind(int index, qint64 value);
    void bindNull(int index);
    // True with a row; false at the end or on a failure, when error() says
    // why (and is empty at the end).
    bool next();
    // For statements that return no rows: false with error() on a failure.
    bool run();
    void reset();
    qint64 columnInt(int column) const;
    QString columnText(int column) const;
    QByteArray columnBlob(int column) const;
    // The last failure in words, as databaseErrorText() gives them.
    const QString& error() const { return error_; }
    // And as SQLite gave it, for queryFailure().
    const QSqlError& sqlError() const { return sqlError_; }

private:
    void failed();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::vector<QByteArray> held_;
    QString error_;
    QSqlError sqlError_;
};

// The SQLite handle behind a Qt SQL connection; null for another driver.
sqlite3* nativeHandle(const QSqlDatabase& db);

struct TradeStore::Inserter {
    explicit Inserter(const QSqlDatabase& db);
    bool ready() const { return error.isEmpty(); }
    // The bookmakers remembered for descriptions, read once for many
    // blocks; read again at each of an import's transactions, since
    // another copy may change them in between.
    bool loadBookmakers(QString* why);

    sqlite3* handle = nullptr;
    NativeStatement find, trade, text, bookmaker, leg;
    NativeStatement account; // an account by its name, ignoring case
    QString error;
    // The search index's rows left for the caller to add for a whole
    // batch at once: each statement that writes to the index within a
    // transaction makes it write out what it holds.
    bool deferText = false;
    std::optional<QHash<QString, QString>> bookmakers;
};

} // namespace storage
