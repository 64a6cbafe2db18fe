/*
 * Tests the accounts kept beside the trades, in a real SQLite file made afresh for each test that
 * needs one. The Accounts fixture opens a TradeStore, which creates the tables and the default
 * accounts, and AccountStore then works on that same store. The AccountFields tests need no
 * database: they cover the functions that read and check typed text. Percentages and rates stay
 * decimal text and money whole cents, so values are compared exactly, without tolerance.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "account_store.h"
#include "trade_blocks.h"
#include "trade_log.h"
#include "trade_store.h"

using storage::Account;
using storage::AccountStore;
using storage::TradeStore;

namespace {

// Gives each test its own open database holding the three default accounts, so tests may rename or
// delete them without affecting one another.
class Accounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on a store
        // that did not open.
        QString notice, error;
        ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    }
    QStringList names()
    {
        QString error;
        QStringList list;
        for (const Account& a : accounts.accounts(&error))
            list << a.name;
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return list;
    }
    // Looks an account up by its exact spelling, case included. When there is none the test is
    // marked failed but goes on with a default Account, since a helper that returns a value cannot
    // use ASSERT.
    Account named(const QString& name)
    {
        QString error;
        for (const Account& a : accounts.accounts(&error))
            if (a.name == name)
                return a;
        ADD_FAILURE() << "no account " << name.toStdString();
        return {};
    }
    // A stored trade of one leg, for an account's use.
    qint64 legOfOneTrade(const QString& title)
    {
        // Goes through the log's own text format: the block is written, parsed back into a trade
        // and saved. The leg line must therefore keep the layout that parseTradeBlock reads.
        const QByteArray block = storage::tradeLogBlock(QStringLiteral("13 Dec 2026"), QStringLiteral("21:05:31"),
            title + QStringLiteral("\r\nHome       - Odds:2.10     - Bet:$49.40 - Ret:$100.00 - Profit:$1.00  - Profit:1.00% \r\n"));
        const auto trade = storage::parseTradeBlock(block);
        QString error;
        // The test of trade comes first so that an unparsed block fails the expectation instead of
        // dereferencing an empty optional.
        EXPECT_TRUE(trade && store.save(*trade, nullptr, &error)) << error.toStdString();
        const auto trades = store.trades({}, 1);
        // The limit of 1 finds the right trade only because the database held none before; a test
        // that calls this twice would depend on the order trades() uses. The result is 0 if
        // nothing was stored.
        return trades.isEmpty() ? 0 : store.legs(trades[0].id).value(0).id;
    }

    // The order matters: store needs the path from dir, and accounts needs store. Destruction runs
    // backwards, so the database is let go before the directory is deleted.
    QTemporaryDir dir;
    TradeStore store{dir.filePath(QStringLiteral("trades.sqlite"))};
    AccountStore accounts{store};
};

} // namespace

TEST_F(Accounts, AFirstStartHasTheThreeAccounts)
{
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Bookmaker"), QStringLiteral("Exchange 2%"), QStringLiteral("Exchange 5%")}));
    const Account two = named(QStringLiteral("Exchange 2%"));
    EXPECT_EQ(two.kind, storage::AccountKind::Exchange);
    EXPECT_EQ(two.commissionModel, storage::CommissionModel::NetMarket);
    EXPECT_EQ(two.commission, QStringLiteral("2"));
    EXPECT_EQ(two.currency, QStringLiteral("USD"));
    EXPECT_EQ(named(QStringLiteral("Bookmaker")).commissionModel, storage::CommissionModel::None);
    EXPECT_EQ(store.schemaVersion(), TradeStore::kSchemaVersion);
}

// Every field comes back as it was stored, the maximum's "no limit" too.
TEST_F(Accounts, AnAccountKeepsEveryField)
{
    Account a;
    a.name = QStringLiteral("  Smarkets ");
    a.kind = storage::AccountKind::Exchange;
    a.currency = QStringLiteral("GBP");
    a.commissionModel = storage::CommissionModel::EachBet;
    a.commission = QStringLiteral("2.5");
    a.discount = QStringLiteral("12.5");
    a.taxOn = storage::TaxOn::Winnings;
    a.tax = QStringLiteral("0.000001");
    a.rounding = storage::PayoutRounding::Nearest;
    a.stepCents = 5;
    a.minStakeCents = 200;
    // One cent under 100,000,000,000.00, the largest amount moneyCents reads. It does not fit in
    // 32 bits, so a narrower column or cast on the way would show.
    a.maxStakeCents = 9'999'999'999'999;
    QString error;
    ASSERT_TRUE(accounts.add(a, &error)) << error.toStdString();
    // add() writes back into its argument: the trimmed name here, and the new id that the next
    // line looks the account up by. Without both, the comparison of whole accounts would fail.
    EXPECT_EQ(a.name, QStringLiteral("Smarkets"));
    EXPECT_EQ(accounts.account(a.id, &error), a);
    a.maxStakeCents.reset();
    a.taxOn = storage::TaxOn::Stake;
    ASSERT_TRUE(accounts.update(a, &error)) << error.toStdString();
    EXPECT_EQ(accounts.account(a.id, &error), a);
    // 2.5 * (1 - 0.125) = 2.1875.
    EXPECT_EQ(storage::effectiveCommission(a), QStringLiteral("2.1875"));
}

TEST(AccountFields, NamesAreOneShortLineOfTheirOwn)
{
    // The limit is 60 characters. The emoji row has 60 code points but 120 QChars, so a check on
    // QString::size() would refuse it. U+2028 and U+0085 break a line just as \n does, though
    // neither is an ASCII control character.
    const struct {
        QString name;
        bool fine;
    } cases[] = {
        {QStringLiteral("Bet365"), true},
        {QString(60, QLatin1Char('x')), true},
        {QString(61, QLatin1Char('x')), false},
        // Characters, not UTF-16 units: 60 of them outside the BMP.
        {QString::fromUcs4(std::u32string(60, U'\U0001F3C7').c_str(), 60), true},
        {QStringLiteral("   "), false},
        {QStringLiteral("Two\nlines"), false},
        {QStringLiteral("Tab\there"), false},
        {QStringLiteral("Nul") + QChar(0) + QStringLiteral("x"), false},
        {QStringLiteral("Line") + QChar(0x2028) + QStringLiteral("sep"), false},
        {QStringLiteral("Next") + QChar(0x85) + QStringLiteral("line"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(storage::accountNameProblem(c.name).isEmpty(), c.fine) << c.name.toStdString();
    // The key drops outer spaces and folds case beyond ASCII, but keeps accents: Unibet and Ünibet
    // are two different names.
    EXPECT_EQ(storage::accountNameKey(QStringLiteral(" ÜniBet ")), storage::accountNameKey(QStringLiteral("ünibet")));
    EXPECT_NE(storage::accountNameKey(QStringLiteral("Unibet")), storage::accountNameKey(QStringLiteral("Ünibet")));
}

TEST(AccountFields, PercentagesAndMoneyAreReadExactly)
{
    // Accepted text comes back in one canonical form, without leading or trailing zeros or the
    // percent sign, so equal rates are equal strings. Six decimals is the limit, an empty field
    // means 0, and a comma is refused rather than guessed at.
    const struct {
        const char* typed;
        const char* percent; // nullptr: refused
    } percents[] = {{"2", "2"}, {"02.50%", "2.5"}, {"", "0"}, {" 5 % ", "5"}, {"0.000001", "0.000001"},
        {"0.0000001", nullptr}, {"100", nullptr}, {"99.999999", "99.999999"}, {"-1", nullptr}, {"1e2", nullptr},
        {"2,5", nullptr}, {"1.2.3", nullptr}, {".", nullptr}, {"inf", nullptr}};
    for (const auto& c : percents) {
        QString problem;
        // The false makes 100 itself out of range; the discount below passes true and may reach
        // 100.
        const auto read = storage::percentText(QString::fromLatin1(c.typed), 100, false, QStringLiteral("The commission"), &problem);
        EXPECT_EQ(read, c.percent ? std::optional<QString>(QString::fromLatin1(c.percent)) : std::nullopt) << c.typed;
        EXPECT_EQ(problem.isEmpty(), c.percent != nullptr) << c.typed;
    }
    QString problem;
    EXPECT_EQ(storage::percentText(QStringLiteral("100"), 100, true, QStringLiteral("The discount"), &problem), QStringLiteral("100"));

    // Unlike a percentage, an empty amount is refused. More than two decimals are refused, not
    // rounded. 100000000000 gives 10^13 cents, the upper limit, and one cent more fails. The long
    // row of nines would overflow 64 bits and must be refused, not wrapped round.
    const struct {
        const char* typed;
        std::optional<qint64> cents;
    } money[] = {{"2", 200}, {"$0.01", 1}, {"0.1", 10}, {"0.001", std::nullopt}, {"100000000000", 10'000'000'000'000},
        {"100000000000.01", std::nullopt}, {"99999999999999999999999", std::nullopt}, {"-5", std::nullopt},
        {"", std::nullopt}};
    for (const auto& c : money) {
        QString why;
        EXPECT_EQ(storage::moneyCents(QString::fromLatin1(c.typed), QStringLiteral("The step"), &why), c.cents) << c.typed;
    }
    EXPECT_EQ(storage::centsText(5), QStringLiteral("0.05"));
    EXPECT_EQ(storage::centsText(123456), QStringLiteral("1234.56"));
}

TEST(AccountFields, CurrenciesAreIsoCodes)
{
    for (const char* code : {"USD", "eur", " GBP ", "CHF", "JPY"})
        EXPECT_TRUE(storage::currencyCode(QString::fromLatin1(code))) << code;
    // XYZ has the right shape, three letters, and is still refused, so the code is checked against
    // known currencies and not just by its form.
    for (const char* code : {"XYZ", "EU", "EURO", "E1R", "$", ""})
        EXPECT_FALSE(storage::currencyCode(QString::fromLatin1(code))) << code;
}

// The rate used is the rate times (1 - discount), exact.
TEST(AccountFields, TheDiscountTakesItsShareOffTheRate)
{
    // 3 less 33.333333% is 3 * 0.66666667 = 2.00000001. The last row needs fourteen decimals: six
    // from the rate, six from the discount and two from dividing by 100. Rounding to the six
    // decimals of the inputs would lose it.
    const struct {
        const char* rate;
        const char* discount;
        const char* used;
    } cases[] = {{"5", "0", "5"}, {"5", "100", "0"}, {"2", "5", "1.9"}, {"3", "33.333333", "2.00000001"},
        {"0.000001", "0.000001", "0.00000099999999"}};
    for (const auto& c : cases) {
        Account a;
        a.commission = QString::fromLatin1(c.rate);
        a.discount = QString::fromLatin1(c.discount);
        EXPECT_EQ(storage::effectiveCommission(a), QString::fromLatin1(c.used)) << c.rate << " less " << c.discount;
    }
}

TEST_F(Accounts, NamesAreUniqueIgnoringCase)
{
    Account a;
    a.name = QStringLiteral("bookmaker");
    QString error;
    EXPECT_FALSE(accounts.add(a, &error));
    EXPECT_EQ(error, QStringLiteral("There is already an account named \"bookmaker\"; names differ by more than case."));
    // SQLite's own NOCASE folds only ASCII letters, so a clash between Ünibet and üNIBET is found
    // only if the comparison uses a Unicode-aware key.
    a.name = QStringLiteral("Ünibet");
    ASSERT_TRUE(accounts.add(a, &error)) << error.toStdString();
    Account other;
    other.name = QStringLiteral("üNIBET");
    EXPECT_FALSE(accounts.add(other, &error));
    // Its own name in another case is a rename, not a clash.
    a.name = QStringLiteral("ÜNIBET");
    // The uniqueness check has to leave out the account being updated, or this rename would clash
    // with itself.
    EXPECT_TRUE(accounts.update(a, &error)) << error.toStdString();
    Account exchange = named(QStringLiteral("Exchange 5%"));
    exchange.name = QStringLiteral("exchange 2%");
    EXPECT_FALSE(accounts.update(exchange, &error));
    // Read again from the database: the refused update must leave the old name in place.
    EXPECT_EQ(named(QStringLiteral("Exchange 5%")).name, QStringLiteral("Exchange 5%"));
}

// Nothing the dialog could not have typed is stored.
TEST_F(Accounts, FieldsOutOfRangeAreRefusedAndNothingIsStored)
{
    // Each row spoils one field of an otherwise valid account; says is a part of the message
    // expected. The store is stricter than the readers of typed text: currencyCode takes "eur" and
    // percentText takes "02.50%", but here "usd" and "2.50" are refused because only the canonical
    // form may be stored.
    const struct {
        const char* what;
        std::function<void(Account&)> change;
        const char* says;
    } cases[] = {
        {"no name", [](Account& a) { a.name.clear(); }, "An account needs a name."},
        {"currency", [](Account& a) { a.currency = QStringLiteral("usd"); }, "\"usd\" is no ISO 4217 currency code"},
        {"commission", [](Account& a) { a.commission = QStringLiteral("100"); }, "The commission is a percentage"},
        {"commission not canonical", [](Account& a) { a.commission = QStringLiteral("2.50"); }, "not kept in its exact form"},
        {"discount", [](Account& a) { a.discount = QStringLiteral("100.5"); }, "The discount is a percentage"},
        {"tax", [](Account& a) { a.tax = QStringLiteral("x"); }, "The tax is a percentage"},
        {"step", [](Account& a) { a.stepCents = 0; }, "The stake step is at least 0.01"},
        {"minimum", [](Account& a) { a.minStakeCents = -1; }, "The minimum stake is from 0.00"},
        {"max below min", [](Account& a) { a.minStakeCents = 500; a.maxStakeCents = 499; },
            "The maximum stake (4.99) is below the minimum stake (5.00)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Account a;
        a.name = QStringLiteral("Fresh");
        c.change(a);
        QString error;
        EXPECT_FALSE(accounts.add(a, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.says))) << error.toStdString();
        Account stored = named(QStringLiteral("Bookmaker"));
        const Account before = stored;
        a.id = stored.id;
        // The same bad field is now tried as an update of Bookmaker. Taking the stored name leaves
        // that field as the only reason to refuse; the row without a name keeps its empty one,
        // since that is what it tests.
        a.name = a.name.isEmpty() ? a.name : stored.name;
        EXPECT_FALSE(accounts.update(a, &error));
        EXPECT_EQ(named(QStringLiteral("Bookmaker")), before);
    }
    EXPECT_EQ(names().size(), 3);
}

// Legs and movements that carry an account's name are its own: it cannot
// be deleted while they are there, and a rename follows into them.
TEST_F(Accounts, AnAccountInUseCannotBeDeletedAndARenameFollows)
{
    QString error;
    const qint64 leg = legOfOneTrade(QStringLiteral("One"));
    // Typed in lower case on purpose: the name is matched to the account ignoring case, and the
    // leg then shows the account's spelling.
    ASSERT_TRUE(store.setBookmaker(leg, QStringLiteral("bookmaker"), &error)) << error.toStdString();
    const qint64 id = named(QStringLiteral("Bookmaker")).id;
    // The leg is the account's, by its own name.
    EXPECT_EQ(store.legs(store.trades({}, 1)[0].id)[0].bookmaker, QStringLiteral("Bookmaker"));
    EXPECT_EQ(accounts.use(id, &error)->legs, 1);
    EXPECT_FALSE(accounts.remove(id, &error));
    // The message counts both kinds and fits the noun to the number: "1 leg" but "0 movements".
    EXPECT_EQ(error, QStringLiteral("Bookmaker has 1 leg and 0 movements and cannot be deleted."));
    ASSERT_TRUE(store.addMovement(QStringLiteral("Bookmaker"), true, 50000, QString(), &error));
    // Another spelling of the same account, so this deposit must count for it too: 50000 + 100 =
    // 50100 cents in one row of the figures below.
    ASSERT_TRUE(store.addMovement(QStringLiteral("BOOKMAKER"), true, 100, QString(), &error));
    EXPECT_FALSE(accounts.remove(id, &error));
    EXPECT_EQ(error, QStringLiteral("Bookmaker has 1 leg and 2 movements and cannot be deleted."));

    Account renamed = named(QStringLiteral("Bookmaker"));
    renamed.name = QStringLiteral("Bet365");
    ASSERT_TRUE(accounts.update(renamed, &error)) << error.toStdString();
    const auto trades = store.trades({}, 1);
    EXPECT_EQ(store.legs(trades[0].id)[0].bookmaker, QStringLiteral("Bet365"));
    QStringList books;
    for (const auto& b : store.figures().bookmakers)
        books << QStringLiteral("%1 %2").arg(b.bookmaker).arg(b.deposits);
    // A single row shows that the rename reached both movements; one left under the old name would
    // make a second row.
    EXPECT_EQ(books, QStringList{QStringLiteral("Bet365 50100")});
    EXPECT_EQ(accounts.use(id, &error)->movements, 2);
    // A name no account has stays as typed, and is no account's.
    ASSERT_TRUE(store.setBookmaker(leg, QStringLiteral("pinnacle"), &error));
    EXPECT_EQ(store.legs(trades[0].id)[0].bookmaker, QStringLiteral("pinnacle"));
    // Renaming the leg's bookmaker to a name without an account also ends its link, so the leg no
    // longer stands in the way of deleting Bet365. The two movements still do.
    EXPECT_EQ(accounts.use(id, &error)->legs, 0);

    // An account nothing names goes.
    const qint64 unused = named(QStringLiteral("Exchange 5%")).id;
    EXPECT_TRUE(accounts.remove(unused, &error)) << error.toStdString();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Bet365"), QStringLiteral("Exchange 2%")}));
    // Deleting an account that is already gone reports failure, not a silent success.
    EXPECT_FALSE(accounts.remove(unused, &error));
}

// A database of the version before the accounts gains them with its own
// legs named by them, and the three defaults.
TEST(AccountMigration, AnEarlierDatabaseGainsTheAccounts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("trades.sqlite"));
    {
        // Creates the file with the current tables. The block closes this store before the raw
        // connection below changes the schema under it.
        TradeStore store(path);
        QString notice, error;
        ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    }
    {
        // Back to version 6's tables, as an earlier Brelkin left them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // The indexes go before the columns they cover, because SQLite will not drop a column that
        // an index uses. Setting user_version last marks the file as version 6, so the next open
        // has to upgrade it. A later schema change must be undone in this list too, or the file
        // would no longer look like version 6.
        for (const char* sql : {"ALTER TABLE trades DROP COLUMN offer", "DROP INDEX legs_by_account", "DROP INDEX movements_by_account",
                 "ALTER TABLE legs DROP COLUMN account_id", "ALTER TABLE movements DROP COLUMN account_id",
                 "DROP TABLE accounts", "DROP TABLE rates", "PRAGMA user_version=6"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery of a connection alive when it is removed, which is why
    // db and q live in the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    TradeStore store(path);
    QString notice, error;
    ASSERT_TRUE(store.open(&notice, &error)) << error.toStdString();
    EXPECT_EQ(store.schemaVersion(), TradeStore::kSchemaVersion);
    AccountStore accounts(store);
    EXPECT_EQ(accounts.accounts(&error).size(), 3);
}

TEST_F(Accounts, RatesKeepTheDayTheyWereTyped)
{
    QString error;
    ASSERT_TRUE(accounts.setRate(QStringLiteral("eur"), QStringLiteral("1.0850"), QDate(2026, 12, 1), &error)) << error.toStdString();
    ASSERT_TRUE(accounts.setRate(QStringLiteral("GBP"), QStringLiteral("1.27"), QDate(2026, 12, 10), &error));
    // A currency has one rate: this replaces the 1.0850 typed as "eur" together with its day,
    // leaving two rates and not three.
    ASSERT_TRUE(accounts.setRate(QStringLiteral("EUR"), QStringLiteral("1.09"), QDate(2026, 12, 2), &error));
    const auto rates = accounts.rates(&error);
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0].currency, QStringLiteral("EUR"));
    EXPECT_EQ(rates[0].rate, QStringLiteral("1.09"));
    EXPECT_EQ(rates[0].typedOn, QDate(2026, 12, 2));
    // Besides zero, negatives and text, a rate above the upper limit and one with too many
    // decimals are refused. The 1.09 read back below shows that a refused rate does not overwrite
    // the stored one.
    for (const char* bad : {"0", "-1", "x", "1000000001", "0.00000000001"}) {
        EXPECT_FALSE(accounts.setRate(QStringLiteral("EUR"), QString::fromLatin1(bad), QDate(2026, 12, 3), &error)) << bad;
    }
    EXPECT_FALSE(accounts.setRate(QStringLiteral("XYZ"), QStringLiteral("1"), QDate(2026, 12, 3), &error));
    EXPECT_EQ(accounts.rates(&error)[0].rate, QStringLiteral("1.09"));
    ASSERT_TRUE(accounts.removeRate(QStringLiteral("gbp"), &error));
    EXPECT_EQ(accounts.rates(&error).size(), 1);
}

TEST(AccountFields, ARateOlderThanAWeekSaysSo)
{
    // The day is passed in, so the result does not depend on the clock. The age is added only
    // beyond seven days: December 8 is exactly seven days before the 15th and shows none, December
    // 7 is eight and does.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(storage::rateHint(QDate(2026, 12, 1), today), QStringLiteral("Rate of 2026-12-01, 14 days old"));
    EXPECT_EQ(storage::rateHint(QDate(2026, 12, 7), today), QStringLiteral("Rate of 2026-12-07, 8 days old"));
    EXPECT_EQ(storage::rateHint(QDate(2026, 12, 8), today), QStringLiteral("Rate of 2026-12-08"));
    EXPECT_EQ(storage::rateHint(QDate(2026, 12, 15), today), QStringLiteral("Rate of 2026-12-15"));
}
