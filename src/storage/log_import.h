#pragma once
// Reading the trade log into the trade database: TradeStore::importLog is
// defined in log_import.cpp, with what its callers share.
#include "trade_store.h"

#include <QMutex>

#include <optional>

namespace storage {

// Held while a TradeStore is opened, so that two threads of one program
// never migrate, or set aside, the same file at once.
QMutex& tradeStoreOpening();

// "Lines 12–30 could not be read." for each run, joined by spaces, and
// how many more there were.
QString damagedLinesText(const QList<QPair<qint64, qint64>>& damaged, int more = 0);

// The log's size where it differs from the length the open store recorded
// at its last save or import (the log then holds blocks the database may
// lack); nothing where they agree, the log is missing or is not a regular
// file, or the store cannot be read (error then says why).
std::optional<qint64> logCatchUpNeeded(TradeStore& store, const QString& logPath, QString* error = nullptr);

} // namespace storage
