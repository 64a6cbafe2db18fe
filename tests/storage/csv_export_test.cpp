/*
 * Fills a trade store in a temporary folder and checks the CSV it exports, cell by cell. Trades
 * and comments start as log text, which is formatted as a block and parsed back before it is
 * saved, so the parser is exercised along with the export; deposits and withdrawals go straight to
 * the store. The exported bytes pass through a Python process and come back as rows of strings,
 * which the tests look up by column name. Each test gets its own new database, and python3 must be
 * found on the path.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"

using storage::TradeStore;

namespace {

// Pads description, odds and stake to 10, 8 and 6 characters; longer values are kept whole. The
// return and profit figures are the same for every leg, whatever its odds and stake.
QString legLine(const QString& description, const QString& odds, const QString& stake, const QString& notes = {})
{
    return description.leftJustified(10) + QStringLiteral(" - Odds:") + odds.leftJustified(8) + QStringLiteral(" - Bet:")
        + stake.leftJustified(6) + QStringLiteral(" - Ret:$100.00 - Profit:$1.00  - Profit:1.00% ") + notes;
}

// Goes through the block text and the parser instead of filling the fields by hand. A block that
// does not parse fails the test but still returns an empty record, so the caller never reads an
// empty optional.
storage::TradeRecord record(const QString& time, const QString& entry)
{
    const auto trade = storage::parseTradeBlock(storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), time, entry));
    EXPECT_TRUE(trade.has_value());
    return trade.value_or(storage::TradeRecord{});
}

// The text carries no offset, so the time is local.
QDateTime at(const char* when) { return QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate); }

// The CSV as a spreadsheet's reader takes it: Python's csv module, rows of
// cells.
QList<QStringList> readCsv(const QByteArray& csv)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    // Closing flushes the buffered bytes before Python opens the same path.
    file.close();
    QProcess python;
    // With newline='' Python leaves a CR or LF inside a quoted cell as it is, and strict=True
    // turns bad quoting into an error and so into a non-zero exit code. JSON brings the cells back
    // with tabs and line ends intact.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"),
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
        path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    // If Python failed, its output is no JSON array and the result is an empty list, so callers
    // assert the row count before they index a row.
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// The order is part of the check: the header row is compared with this list, and cells are found
// by their position in it.
const QStringList kColumns = {QStringLiteral("trade_id"), QStringLiteral("saved_at"), QStringLiteral("title"),
    QStringLiteral("window"), QStringLiteral("status"), QStringLiteral("trade_profit"), QStringLiteral("note"),
    QStringLiteral("leg"), QStringLiteral("description"), QStringLiteral("outcome"), QStringLiteral("side"),
    QStringLiteral("price_text"), QStringLiteral("price"), QStringLiteral("commission_percent"), QStringLiteral("kind"),
    QStringLiteral("fixed"), QStringLiteral("stake_text"), QStringLiteral("stake"), QStringLiteral("currency"),
    QStringLiteral("rate"), QStringLiteral("bookmaker"), QStringLiteral("result"), QStringLiteral("leg_profit"),
    QStringLiteral("stake_base"), QStringLiteral("leg_profit_base"), QStringLiteral("record"),
    QStringLiteral("offer")};

// The name must be in kColumns; any other gives -1, which is no index into a row.
int column(const char* name) { return static_cast<int>(kColumns.indexOf(QString::fromLatin1(name))); }

class CsvExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.open(nullptr, nullptr)); }
    QTemporaryDir dir;
    // Declared after dir, so the store is destroyed before the folder with its database is
    // removed.
    TradeStore store{dir.filePath(QStringLiteral("trades.sqlite"))};
};

// A text a spreadsheet would run as a formula is shown as text: a leading
// apostrophe before =, @, a tab or CR, and before + or - unless the whole
// cell is a plain number. Each text goes in as a deposit's note.
TEST_F(CsvExport, FormulaLikeCellsStartWithAnApostrophe)
{
    // A plain number here has digits on both sides of a point, which is why "+1." and "-.5" get
    // the apostrophe. The match must cover the cell to its last character: "-1\n" fails it,
    // although a regular expression's $ would accept a final line end.
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"=1+2", "'=1+2"},
        {"=HYPERLINK(\"http://x\",\"y\")", "'=HYPERLINK(\"http://x\",\"y\")"},
        {"@SUM(A1:A2)", "'@SUM(A1:A2)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "'\rcmd"},
        {"+150", "+150"},
        {"-110", "-110"},
        {"-1.25", "-1.25"},
        {"+0", "+0"},
        {"42", "42"},
        {"+1.", "'+1."},
        {"-.5", "'-.5"},
        {"-", "'-"},
        {"+", "'+"},
        {"-2+3", "'-2+3"},
        {"+1e3", "'+1e3"},
        {"--1", "'--1"},
        {"-1 ", "'-1 "},
        {"-1\n", "'-1\n"},
        {"-1\n=2", "'-1\n=2"},
        {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0"},
        {"plain", "plain"},
        {"a=b", "a=b"},
        {" =1", " =1"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString error;
        ASSERT_TRUE(store.addMovement(QStringLiteral("Book"), true, 100, QString::fromUtf8(c.text), &error)) << error.toStdString();
    }
    const QList<QStringList> rows = readCsv(store.csv());
    ASSERT_EQ(rows.size(), 1 + static_cast<int>(std::size(cases)));
    // Row 0 is the header, so case i is found in row i + 1.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(rows[i + 1][column("note")], QString::fromUtf8(cases[i].cell)) << "note " << cases[i].text;
}

// The 25 columns in their places, then record and offer; a leg's row, a comment's
// and a deposit's and withdrawal's, in the order they happened, their
// prices and amounts as numbers and the texts made safe.
TEST_F(CsvExport, EveryRecordGoesInInTheOrderItHappened)
{
    QString error;
    // The four records are stored in the order 09:00, 12:00, 08:00, 10:30, so an export in the
    // order of insertion would not pass.
    ASSERT_TRUE(store.save(record(QStringLiteral("09:00:00"),
                               QStringLiteral("=cmd v Away\r\n") + legLine(QStringLiteral("-Home"), QStringLiteral("1.9091"), QStringLiteral("$50.00"), QStringLiteral("- Price: -110"))
                                   + QStringLiteral("\r\n") + legLine(QStringLiteral("Away"), QStringLiteral("2.50"), QStringLiteral("$40.00"), QStringLiteral("- Price: +150"))
                                   + QStringLiteral("\r\nArbs: 92.38% - Profit: 8.25%\r\n")),
        nullptr, &error))
        << error.toStdString();
    ASSERT_TRUE(store.save(record(QStringLiteral("12:00:00"), QStringLiteral("@Waited\r\n-2 at half time\r\n")), nullptr, &error))
        << error.toStdString();
    // Amounts go in as cents: 50000 comes out as 500.00, and 12050 below as 120.50. The flag is
    // true for a deposit and false for a withdrawal.
    ASSERT_TRUE(store.addMovement(QStringLiteral("Bet365"), true, 50000, QStringLiteral("first"), &error, at("2026-12-13T08:00:00")));
    ASSERT_TRUE(store.addMovement(QStringLiteral("+Bet365"), false, 12050, QString(), &error, at("2026-12-13T10:30:00")));
    // Trades are listed latest first, so the last one is the trade of 09:00 and not the comment.
    const qint64 id = store.trades({}, 10).back().id;
    // Legs count from 1, so Away wins: 40.00 at 2.50 earns 60.00, Home loses its 50.00 stake, and
    // the trade's profit is 10.00.
    ASSERT_TRUE(store.settleWinner(id, 2, &error)) << error.toStdString();

    const QList<QStringList> rows = readCsv(store.csv());
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0], kColumns);
    // Rows of movements and comments fill few cells but must still be as wide as the header.
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), kColumns.size());
    QStringList records;
    for (const QStringList& row : rows.mid(1))
        records << row[column("record")];
    EXPECT_EQ(records.join(QLatin1Char(',')), QStringLiteral("deposit,leg,leg,withdrawal,comment"));

    const QStringList& deposit = rows[1];
    EXPECT_EQ(deposit[column("saved_at")], QStringLiteral("2026-12-13T08:00:00"));
    EXPECT_EQ(deposit[column("bookmaker")], QStringLiteral("Bet365"));
    EXPECT_EQ(deposit[column("stake")], QStringLiteral("500.00"));
    EXPECT_EQ(deposit[column("stake_base")], QStringLiteral("500.00"));
    EXPECT_EQ(deposit[column("note")], QStringLiteral("first"));
    EXPECT_EQ(deposit[column("trade_id")], QString());

    const QStringList& home = rows[2];
    EXPECT_EQ(home[column("title")], QStringLiteral("'=cmd v Away"));
    EXPECT_EQ(home[column("description")], QStringLiteral("'-Home"));
    // The price text comes from the "- Price:" note, not from the decimal odds 1.9091, and stays
    // bare because -110 is a plain number.
    EXPECT_EQ(home[column("price_text")], QStringLiteral("-110"));
    EXPECT_EQ(home[column("leg_profit")], QStringLiteral("-50.00"));
    EXPECT_EQ(rows[3][column("price_text")], QStringLiteral("+150"));
    EXPECT_EQ(rows[3][column("leg_profit")], QStringLiteral("60.00"));
    EXPECT_EQ(home[column("trade_profit")], QStringLiteral("10.00"));

    // Bookmaker names are made safe like notes and titles, and a withdrawal's stake is exported
    // without a sign.
    EXPECT_EQ(rows[4][column("bookmaker")], QStringLiteral("'+Bet365"));
    EXPECT_EQ(rows[4][column("stake")], QStringLiteral("120.50"));

    const QStringList& comment = rows[5];
    EXPECT_EQ(comment[column("window")], QStringLiteral("comment"));
    EXPECT_EQ(comment[column("title")], QStringLiteral("'@Waited"));
    EXPECT_EQ(comment[column("note")], QStringLiteral("'-2 at half time"));
    EXPECT_EQ(comment[column("leg")], QString());
}

} // namespace

// A trade of the Offers window says which offer it was in a line of its
// block; the history keeps it beside each leg, and an import of the log
// keeps it as the save did. A comment holding such a line is no offer.
TEST_F(CsvExport, AnOffersTradeKeepsItsOffer)
{
    // The figures belong together: the lay risks 8.09 * 5.2 = 42.07. If the free bet wins, 50.00 -
    // 42.07 leaves 7.93; if it loses, 8.09 less 2% is 7.93 too.
    const QString offer = QStringLiteral("- Offer: Free bet (stake not returned)\r\n")
        + legLine(QStringLiteral("Bookmaker bet"), QStringLiteral("6.0"), QStringLiteral("$10.00"),
            QStringLiteral("- On: Selection - Free bet"))
        + QStringLiteral("\r\n")
        + legLine(QStringLiteral("Exchange lay"), QStringLiteral("6.2"), QStringLiteral("$8.09"),
            QStringLiteral("- On: Selection - Commsn: 2% - Lay, liability $42.07"))
        + QStringLiteral("\r\nTotal: $42.07 - Guaranteed: $7.93 - 18.85%\r\n");
    const storage::TradeRecord trade = record(QStringLiteral("09:00:00"), QStringLiteral("Free bet\r\n") + offer);
    EXPECT_EQ(trade.offer, QStringLiteral("Free bet (stake not returned)"));
    // The offer's line begins with a dash like a note but must not be counted as a leg.
    ASSERT_EQ(trade.legs.size(), 2);
    // There is no leg line, so the block is a comment and its offer stays empty although the line
    // has the same form.
    const storage::TradeRecord comment
        = record(QStringLiteral("10:00:00"), QStringLiteral("A note\r\n- Offer: Qualifying bet\r\n"));
    EXPECT_EQ(comment.offer, QString());
    QString error;
    ASSERT_TRUE(store.save(trade, nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(store.save(comment, nullptr, &error)) << error.toStdString();
    const QList<QStringList> rows = readCsv(store.csv());
    // The header, one row for each of the two legs, and the comment.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].back(), QStringLiteral("offer"));
    EXPECT_EQ(rows[1][column("offer")], QStringLiteral("Free bet (stake not returned)"));
    EXPECT_EQ(rows[2][column("offer")], QStringLiteral("Free bet (stake not returned)"));
    EXPECT_EQ(rows[3][column("record")], QStringLiteral("comment"));
    EXPECT_EQ(rows[3][column("offer")], QString());
}
