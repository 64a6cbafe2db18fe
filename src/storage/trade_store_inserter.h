#pragma once
// The queries that store a trade, prepared once for the many blocks of a
// save or an import; shared by trade_store.cpp and log_import.cpp.
#include "trade_store.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class QSqlError;

namespace storage {

// A failed query's error for the user: another program holding the
// database at path in the words every write uses, else the driver's text.
QString queryFailure(const QSqlError& error, const QString& path);
// What went wrong with the database in words where SQLite says (read only,
// full, damaged...), else the driver's text.
QString databaseErrorText(const QSqlError& error);

struct TradeStore::Inserter {
    explicit Inserter(const QSqlDatabase& db);
    bool ready() const { return error.isEmpty(); }

    QSqlQuery find, trade, text, bookmaker, leg;
    QSqlQuery account; // an account by its name, ignoring case
    QString error;
    // The search index's rows left for the caller to add for a whole
    // batch at once: each statement that writes to the index within a
    // transaction makes it write out what it holds.
    bool deferText = false;
};

} // namespace storage
