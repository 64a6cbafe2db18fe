/*
 * Drives the history window through its named controls and compares what it shows with what the
 * trade store holds. Trades are built as log text, parsed and saved to a SQLite file in a
 * temporary folder; the window then reads that store through a callback and lists the newer trade
 * first. The fixture's tests share one pair of trades, one with more legs than a page and one with
 * two. A separate test alters the database file between two openings, so that it can be read but
 * takes no change.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sstream>

#include "history_window.h"
#include "recording_desktop.h"
#include "trade_log.h"
#include "trade_store.h"

namespace {

// leftJustified pads but does not cut, so a text longer than its width would push the rest to the
// right. The return and profit figures are the same for every leg, whatever its odds and stake.
QString legLine(const QString& description, const QString& odds, const QString& stake)
{
    return description.leftJustified(14) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
        + stake.leftJustified(6) + QStringLiteral(" - Ret:$103.74 - Profit:$3.74 - Profit:3.74% ");
}

// Goes through the log format instead of filling the record by hand, so the legs are what the
// parser makes of the text. Leg i is "Runner i" at 2.10 with a stake of i + 1 dollars: the first
// is Runner 0 on $1.00.
storage::TradeRecord trade(const QString& title, const QDateTime& when, int legs)
{
    QString entry = title + QStringLiteral("\r\n");
    for (int i = 0; i < legs; ++i)
        entry += legLine(QStringLiteral("Runner %1").arg(i), QStringLiteral("2.10"), QStringLiteral("$%1.00").arg(i + 1))
            + QStringLiteral("\r\n");
    entry += QStringLiteral("Arbs: 96.40% - Profit: 3.60%\r\n");
    auto record = storage::parseTradeBlock(
        storage::tradeLogBlock(when.date().toString(Qt::ISODate), when.time().toString(QStringLiteral("HH:mm:ss")), entry));
    record->savedAt = when;
    return *record;
}

// A trade of more legs than a page beside a newer one of two, in the
// window as a user opens it.
struct ManyLegsHistory : ::testing::Test {
    // Two full pages and 50 legs over, so that the tests reach rows past the second page.
    static constexpr int kLegs = 2 * LegTableModel::kPage + 50;
    // Members are destroyed in reverse order: the window goes before the store its callback hands
    // out, and the store before the folder that holds its file.
    QTemporaryDir folder;
    std::ostringstream out;
    RecordingDesktop desktop{&out};
    std::unique_ptr<storage::TradeStore> store;
    std::unique_ptr<HistoryWindow> window;

    void SetUp() override
    {
        store = std::make_unique<storage::TradeStore>(folder.filePath(QStringLiteral("trades.sqlite")));
        QString error;
        ASSERT_TRUE(store->open(nullptr, &error)) << error.toStdString();
        int added = 0;
        ASSERT_TRUE(store->saveAll({trade(QStringLiteral("Many"), QDateTime(QDate(2026, 11, 20), QTime(10, 0)), kLegs),
                                       trade(QStringLiteral("Two"), QDateTime(QDate(2026, 12, 13), QTime(21, 5)), 2)},
            &added, &error))
            << error.toStdString();
        ASSERT_EQ(added, 2);
        window = std::make_unique<HistoryWindow>(desktop, [this](QString*) { return store.get(); }, QString());
        window->showAndRaise();
    }
    // Gives null unless a child has both this objectName and this type.
    template <typename T> T* control(const char* name) { return window->findChild<T*>(QString::fromLatin1(name)); }
};

TEST_F(ManyLegsHistory, EveryLegIsShownInItsRowAndTheSelectedOneIsChanged)
{
    // Row 0 is the newer trade, Two; row 1 is Many.
    control<QTableView>("TH_Table")->selectRow(1);
    const QStringList rows = window->legRows();
    ASSERT_EQ(rows.size(), kLegs);
    // Rows on the first page, the next and the last, part filled.
    for (const int row : {0, LegTableModel::kPage - 1, LegTableModel::kPage, LegTableModel::kPage + 1, kLegs - 1})
        EXPECT_EQ(rows[row], QStringLiteral("%1 | Runner %2 |  | back | 2.10 |  | money | $%1.00 |  |  | ").arg(row + 1).arg(row))
            << row;

    // A leg far down, set at a bookmaker: that leg and no other.
    auto* legs = control<QTableView>("TH_Legs");
    // The eleventh row of the third page. Rows count from 0 and leg positions from 1, hence far +
    // 1 in the message and in the store.
    const int far = 2 * LegTableModel::kPage + 10;
    legs->setCurrentIndex(legs->model()->index(far, 0));
    control<QLineEdit>("TH_Bookmaker")->setText(QStringLiteral("Pinnacle"));
    control<QAbstractButton>("TH_SetBookmaker")->click();
    EXPECT_EQ(control<QLabel>("TH_Message")->text(), QStringLiteral("Leg %1 is at Pinnacle.").arg(far + 1));
    // Read back from the store, not from the window, so the change must have been written. Index 1
    // is again the older trade.
    const QList<storage::StoredLeg> stored = store->legs(store->trades({}, 2)[1].id);
    for (const storage::StoredLeg& leg : stored)
        EXPECT_EQ(leg.bookmaker, leg.position == far + 1 ? QStringLiteral("Pinnacle") : QString()) << leg.position;
    // The table must keep its place: a change that sent the user back to the first row would fail
    // here.
    EXPECT_EQ(legs->currentIndex().row(), far);
    EXPECT_TRUE(window->legRows()[far].contains(QStringLiteral("| Pinnacle |")));
}

TEST_F(ManyLegsHistory, ATradeRowNamesItsFirstLegsAndTheTablesMeasureNoRows)
{
    // The row of the trade names its first fifty legs, and says there are more.
    const QString row = window->visibleRows()[1];
    EXPECT_TRUE(row.contains(QStringLiteral("Runner 0 / Runner 1 / ")));
    // Runner 0 to Runner 49 are fifty names; the ellipsis stands for the other legs and ends the
    // column.
    EXPECT_TRUE(row.contains(QStringLiteral("Runner 49 / \u2026 |"))) << row.toStdString();
    EXPECT_FALSE(row.contains(QStringLiteral("Runner 50")));
    EXPECT_TRUE(window->visibleRows()[0].contains(QStringLiteral("| Runner 0 / Runner 1 |")));

    // A table sized to its contents measures every row at each change.
    for (const char* name : {"TH_Table", "TH_Legs"}) {
        const QTableView* table = control<QTableView>(name);
        EXPECT_EQ(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed) << name;
        for (int column = 0; column < table->model()->columnCount(); ++column)
            EXPECT_NE(table->horizontalHeader()->sectionResizeMode(column), QHeaderView::ResizeToContents) << name << column;
    }
}

TEST_F(ManyLegsHistory, ACalendarBesideEachDateTypesTheDayChosen)
{
    struct Case {
        const char* field;
        const char* button;
        const char* typed;  // in the field before the calendar opens
        QDate shown;        // the day the calendar opens on
        QDate chosen;
        const char* rows;   // the trades then listed
    };
    // An empty field opens on today, a real date on itself, and 2026-02-30, which is no date, on
    // today again. The upper limit takes in its whole day: Two was saved on 2026-12-13 at 21:05
    // and is still listed with TH_To at 2026-12-13.
    const Case cases[] = {
        {"TH_From", "TH_FromCalendar", "", QDate::currentDate(), QDate(2026, 12, 1), "Two"},
        {"TH_To", "TH_ToCalendar", "2026-12-01", QDate(2026, 12, 1), QDate(2026, 11, 30), "Many"},
        {"TH_To", "TH_ToCalendar", "2026-02-30", QDate::currentDate(), QDate(2026, 12, 13), "Two Many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* field = control<QLineEdit>(c.field);
        // The cases share one window, so a limit left from the case before would narrow the list.
        control<QLineEdit>("TH_From")->clear();
        control<QLineEdit>("TH_To")->clear();
        field->setText(QString::fromLatin1(c.typed));
        auto* button = control<QAbstractButton>(c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        auto* calendar = window->findChild<QCalendarWidget*>(QString::fromLatin1(c.field) + QStringLiteral("Popup"));
        ASSERT_NE(calendar, nullptr);
        EXPECT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->selectedDate(), c.shown);
        calendar->setSelectedDate(c.chosen);
        // Enter in the calendar's grid takes the day, as a click on it does.
        QTest::keyClick(calendar->findChild<QTableView*>(), Qt::Key_Return);
        EXPECT_EQ(field->text(), c.chosen.toString(Qt::ISODate));
        EXPECT_FALSE(calendar->isVisible());
        QStringList titles;
        // Columns are joined by " | " and the title is the second, index 1.
        for (const QString& row : window->visibleRows())
            titles << row.section(QStringLiteral(" | "), 1, 1);
        EXPECT_EQ(titles.join(QLatin1Char(' ')), QString::fromLatin1(c.rows));
        // Runs events still waiting before the next case; the last two cases look for a calendar
        // of the same name, TH_ToPopup.
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

// A database SQLite will only read (the header's write version is one no
// SQLite writes): a change the store refuses is told as a sentence.
TEST(ReadOnlyHistory, ARefusedChangeIsToldAsASentence)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("trades.sqlite"));
    {
        // The block closes this store before its file is changed underneath it.
        storage::TradeStore first(path);
        QString error;
        ASSERT_TRUE(first.open(nullptr, &error)) << error.toStdString();
        ASSERT_TRUE(first.save(trade(QStringLiteral("Two"), QDateTime(QDate(2026, 12, 13), QTime(21, 5)), 2), nullptr, &error))
            << error.toStdString();
    }
    QFile file(path);
    // Only the write version, at offset 18, is changed; the read version in the byte after it
    // stays, so SQLite still opens the file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(18) && file.write("\x03", 1) == 1);
    file.close();
    storage::TradeStore store(path);
    QString error;
    // Opening has to succeed, so that the refusal comes from the change made below.
    ASSERT_TRUE(store.open(nullptr, &error)) << error.toStdString();
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    HistoryWindow window(desktop, [&store](QString*) { return &store; }, QString());
    window.showAndRaise();
    window.findChild<QTableView*>(QStringLiteral("TH_Table"))->selectRow(0);
    auto* legs = window.findChild<QTableView*>(QStringLiteral("TH_Legs"));
    legs->setCurrentIndex(legs->model()->index(0, 0));
    window.findChild<QLineEdit*>(QStringLiteral("TH_Bookmaker"))->setText(QStringLiteral("Pinnacle"));
    window.findChild<QAbstractButton*>(QStringLiteral("TH_SetBookmaker"))->click();
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("TH_Message"))->text().toStdString(),
        "The trade database can only be read, not written");
}

} // namespace
