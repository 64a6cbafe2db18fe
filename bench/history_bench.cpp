// The trade history with 100,000 trades: opening the window on its newest
// rows, filtering, and settling one trade.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

#include "history_window.h"
#include "recording_desktop.h"
#include "trade_log.h"
#include "trade_store.h"

namespace {

constexpr int kTrades = 100000;

QString legLine(const QString& description, const QString& odds, const QString& stake)
{
    return description.leftJustified(14) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
        + stake.leftJustified(6) + QStringLiteral(" - Ret:$103.74 - Profit:$3.74 - Profit:3.74% ");
}

// A database of kTrades two- and three-way trades over three years, made
// once for every benchmark.
struct History {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("trades.sqlite"));

    History()
    {
        storage::TradeStore store(path);
        store.open(nullptr, nullptr);
        QList<storage::TradeRecord> batch;
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        for (int i = 0; i < kTrades; ++i) {
            const QDateTime when = start.addSecs(i * 900LL);
            QString entry = QStringLiteral("Match %1\r\n").arg(i) + legLine(QStringLiteral("Team %1").arg(i % 997), QStringLiteral("2.10"), QStringLiteral("$49.40"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Team %1").arg((i + 1) % 997), QStringLiteral("2.05"), QStringLiteral("$50.60"));
            if (i % 3 == 0)
                entry += QStringLiteral("\r\n") + legLine(QStringLiteral("Draw"), QStringLiteral("9.00"), QStringLiteral("$10"));
            entry += QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n");
            auto trade = storage::parseTradeBlock(storage::tradeLogBlock(when.date().toString(Qt::ISODate),
                when.time().toString(QStringLiteral("HH:mm:ss")), entry));
            trade->savedAt = when;
            batch << *trade;
            if (batch.size() == 10000) {
                store.saveAll(batch, nullptr, nullptr);
                batch.clear();
            }
        }
        // Some of them settled, so that the figures have something to add.
        const auto older = store.trades({}, 5000, kTrades / 2);
        for (const storage::StoredTrade& t : older)
            store.settleWinner(t.id, 1 + static_cast<int>(t.id % 2), nullptr);
        // Every leg at one of three bookmakers, as a user sets them.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-books"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("UPDATE legs SET bookmaker = CASE position WHEN 1 THEN 'Bet365'"
                                              " WHEN 2 THEN 'Pinnacle' ELSE 'Betfair' END"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-books"));
    }
};

RecordingDesktop& desktop()
{
    static RecordingDesktop d(nullptr);
    return d;
}

History& history()
{
    static History h;
    return h;
}

// The window made, shown and holding the newest page of trades, on a
// database opened afresh, as at the first "Trade history..." of a run.
void BM_OpenWindowOnNewestTrades(benchmark::State& state)
{
    const QString path = history().path;
    for (auto _ : state) {
        auto store = std::make_unique<storage::TradeStore>(path);
        HistoryWindow window(desktop(), [&store](QString* error) { return store->open(nullptr, error) ? store.get() : nullptr; }, QString());
        window.showAndRaise();
        benchmark::DoNotOptimize(window.visibleRows().size());
        state.PauseTiming();
        window.close();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenWindowOnNewestTrades)->Unit(benchmark::kMillisecond)->Iterations(5);

// A filter as the window asks it: the first page of matches.
void BM_Filter(benchmark::State& state, const char* text, const char* status)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    storage::TradeFilter filter;
    filter.text = QString::fromLatin1(text);
    filter.status = QString::fromLatin1(status);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.trades(filter, TradeTableModel::kPage).size());
}
BENCHMARK_CAPTURE(BM_Filter, common_text, "team 12", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, few_matches, "match 4242", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, no_match, "nothing like this", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, settled, "", "settled")->Unit(benchmark::kMillisecond);
// Texts that every trade holds: through the trigram index, and the one and
// two characters it cannot take.
BENCHMARK_CAPTURE(BM_Filter, every_trade, "match", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, every_trade_settled, "team", "settled")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, every_trade_two_characters, "ma", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, every_trade_one_character, "a", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, last_trade_only, "match 99999", "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Filter, no_match_two_characters, "zq", "")->Unit(benchmark::kMillisecond);

void BM_FilterDateRange(benchmark::State& state)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    storage::TradeFilter filter;
    filter.from = QDate(2025, 3, 1);
    filter.to = QDate(2025, 3, 31);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.trades(filter, TradeTableModel::kPage).size());
}
BENCHMARK(BM_FilterDateRange)->Unit(benchmark::kMillisecond);

// Settling and undoing one trade: two short transactions.
void BM_SettleOneTrade(benchmark::State& state)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    const qint64 id = store.trades({}, 1)[0].id;
    for (auto _ : state) {
        store.settleWinner(id, 1, nullptr);
        store.undoSettlement(id, nullptr);
    }
}
BENCHMARK(BM_SettleOneTrade)->Unit(benchmark::kMillisecond);

// The figures and charts' data over every leg.
void BM_Figures(benchmark::State& state)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.figures().realisedCents);
}
BENCHMARK(BM_Figures)->Unit(benchmark::kMillisecond);

// What the window does after each change: settle one trade, then read the
// figures and the charts' data again.
void BM_SettleThenFigures(benchmark::State& state)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    const qint64 id = store.trades({}, 1)[0].id;
    for (auto _ : state) {
        store.settleWinner(id, 1, nullptr);
        benchmark::DoNotOptimize(store.figures().realisedCents);
        store.undoSettlement(id, nullptr);
        benchmark::DoNotOptimize(store.figures().realisedCents);
    }
}
BENCHMARK(BM_SettleThenFigures)->Unit(benchmark::kMillisecond);

// The charts' data of one bookmaker, chosen in the balances.
void BM_ChartsAtOneBookmaker(benchmark::State& state)
{
    storage::TradeStore store(history().path);
    store.open(nullptr, nullptr);
    QList<QPair<QString, qint64>> cumulative, byMonth;
    for (auto _ : state) {
        store.profitOverTime(QStringLiteral("Pinnacle"), &cumulative, &byMonth);
        benchmark::DoNotOptimize(cumulative.size());
    }
}
BENCHMARK(BM_ChartsAtOneBookmaker)->Unit(benchmark::kMillisecond);

// A click on another bookmaker in the balances: its data read and both
// charts drawn anew in the window.
void BM_SwitchChartsToOneBookmaker(benchmark::State& state)
{
    auto store = std::make_unique<storage::TradeStore>(history().path);
    HistoryWindow window(desktop(), [&store](QString* error) { return store->open(nullptr, error) ? store.get() : nullptr; }, QString());
    window.showAndRaise();
    // The figures and balances come after the first page.
    QCoreApplication::processEvents();
    auto* balances = window.findChild<QTableWidget*>(QStringLiteral("TH_Balances"));
    const int books = balances->rowCount();
    int row = 0;
    for (auto _ : state) {
        balances->setCurrentCell(row, 0);
        row = (row + 1) % books;
    }
    state.counters["bookmakers"] = books;
}
BENCHMARK(BM_SwitchChartsToOneBookmaker)->Unit(benchmark::kMillisecond);

// A trade log of kTrades blocks as the windows write them: two- and
// three-way trades and comments, a day's trades under one date.
struct TradeLogFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("TradeLog.txt"));
    qint64 bytes = 0;

    TradeLogFile()
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 0));
        for (int i = 0; i < kTrades; ++i) {
            const QDateTime when = start.addSecs(i * 900LL);
            QString entry;
            if (i % 10 == 9) {
                entry = QStringLiteral("Comment %1\r\nWaited for the price to move.\r\n").arg(i);
            } else {
                entry = QStringLiteral("Match %1\r\n").arg(i)
                    + legLine(QStringLiteral("Team %1").arg(i % 997), QStringLiteral("2.10"), QStringLiteral("$49.40"))
                    + QStringLiteral("\r\n") + legLine(QStringLiteral("Team %1").arg((i + 1) % 997), QStringLiteral("2.05"), QStringLiteral("$50.60"));
                if (i % 3 == 0)
                    entry += QStringLiteral("\r\n") + legLine(QStringLiteral("Draw"), QStringLiteral("9.00"), QStringLiteral("$10"));
                entry += QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n");
            }
            bytes += file.write(storage::tradeLogBlock(when.date().toString(QStringLiteral("dd/MM/yyyy")),
                when.time().toString(QStringLiteral("HH:mm:ss")), entry));
        }
    }
};

TradeLogFile& tradeLogFile()
{
    static TradeLogFile log;
    return log;
}

// "Import trade log..." of kTrades blocks into a new database, as one
// thread of one core does it: at least 20,000 blocks a second.
void BM_ImportLog(benchmark::State& state)
{
    const TradeLogFile& log = tradeLogFile();
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        auto store = std::make_unique<storage::TradeStore>(folder.filePath(QStringLiteral("trades.sqlite")));
        store->open(nullptr, nullptr);
        state.ResumeTiming();
        added = store->importLog(log.path, nullptr).added;
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["blocks"] = added;
    state.counters["blocks/s"] = benchmark::Counter(double(kTrades) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["MB"] = double(log.bytes) / 1e6;
}
BENCHMARK(BM_ImportLog)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The same log again: every block found stored, none added.
void BM_ImportLogAgain(benchmark::State& state)
{
    const TradeLogFile& log = tradeLogFile();
    QTemporaryDir folder;
    storage::TradeStore store(folder.filePath(QStringLiteral("trades.sqlite")));
    store.open(nullptr, nullptr);
    store.importLog(log.path, nullptr);
    int skipped = 0;
    for (auto _ : state)
        skipped = store.importLog(log.path, nullptr).skipped;
    state.counters["skipped"] = skipped;
    state.counters["blocks/s"] = benchmark::Counter(double(kTrades) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportLogAgain)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One trade of many legs beside a trade of two, as a long accumulator or
// an imported block of thousands of lines would make it.
struct ManyLegs {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("trades.sqlite"));

    explicit ManyLegs(int legs)
    {
        storage::TradeStore store(path);
        store.open(nullptr, nullptr);
        QString entry = QStringLiteral("Many legs\r\n");
        for (int i = 0; i < legs; ++i)
            entry += legLine(QStringLiteral("Runner %1").arg(i), QStringLiteral("2.10"), QStringLiteral("$1.00")) + QStringLiteral("\r\n");
        entry += QStringLiteral("Arbs: 96.40% - Profit: 3.60%\r\n");
        auto many = storage::parseTradeBlock(storage::tradeLogBlock(QStringLiteral("2026-01-01"), QStringLiteral("09:00:00"), entry));
        many->savedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
        auto two = storage::parseTradeBlock(storage::tradeLogBlock(QStringLiteral("2026-01-02"), QStringLiteral("09:00:00"),
            QStringLiteral("Two legs\r\n") + legLine(QStringLiteral("Home"), QStringLiteral("2.10"), QStringLiteral("$49.40"))
                + QStringLiteral("\r\n") + legLine(QStringLiteral("Away"), QStringLiteral("2.05"), QStringLiteral("$50.60"))
                + QStringLiteral("\r\nArbs: 96.40% - Profit: 3.60%\r\n")));
        two->savedAt = QDateTime(QDate(2026, 1, 2), QTime(9, 0));
        store.saveAll({*many, *two}, nullptr, nullptr);
    }
};

// A click on a trade of many legs in the open window, until its legs are
// drawn: the window's part of opening that trade.
void BM_OpenTradeOfManyLegs(benchmark::State& state)
{
    ManyLegs data(static_cast<int>(state.range(0)));
    auto store = std::make_unique<storage::TradeStore>(data.path);
    HistoryWindow window(desktop(), [&store](QString* error) { return store->open(nullptr, error) ? store.get() : nullptr; }, QString());
    window.showAndRaise();
    QCoreApplication::processEvents();
    auto* table = window.findChild<QTableView*>(QStringLiteral("TH_Table"));
    auto* legs = window.findChild<QTableView*>(QStringLiteral("TH_Legs"));
    for (auto _ : state) {
        table->selectRow(1);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(legs->grab().width());
        state.PauseTiming();
        table->selectRow(0);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    table->selectRow(1);
    state.counters["legs"] = static_cast<double>(legs->model()->rowCount());
}
BENCHMARK(BM_OpenTradeOfManyLegs)->Arg(300)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each benchmark makes the history it reads before its timing starts.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
