/*
 * Checks betting accounts and currency rates and keeps them in the trade database. Typed numbers
 * are parsed into exact fractions, checked, and stored as their shortest decimal text, so no
 * binary rounding enters; choices are stored as names. Each changing method opens a Writing, runs
 * its queries on the same connection and commits last, so an early return undoes the whole change.
 * Legs and movements belong to an account by account_id or, where that is NULL, by a matching
 * bookmaker name, and renaming, counting and deleting take both into account.
 */
#include "account_store.h"

#include "market/exact.h"
#include "settlement.h"
#include "trade_store.h"
#include "trade_store_inserter.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace storage {

namespace {

// accountFromQuery reads these by position, 0 for id to 12 for max_stake_cents, so a change of
// order or a new column has to be made in both places.
const QString kAccountColumns = QStringLiteral(
    "id, name, kind, currency, commission_model, commission, discount, tax_on, tax, rounding, step_cents,"
    " min_stake_cents, max_stake_cents");

// The names the database keeps for each choice; the enums' order is the
// dialog's.
const QStringList kKindNames{QStringLiteral("bookmaker"), QStringLiteral("exchange")};
// The texts of these lists also stand in the CHECK constraints of accountSchemaSteps; a name
// missing there cannot be stored.
const QStringList kModelNames{QStringLiteral("none"), QStringLiteral("each bet"), QStringLiteral("net market")};
const QStringList kTaxNames{QStringLiteral("none"), QStringLiteral("stake"), QStringLiteral("winnings")};
const QStringList kRoundingNames{QStringLiteral("down"), QStringLiteral("nearest")};

template <typename E>
QString nameOf(const QStringList& names, E value)
{
    // A value outside the list gives an empty string, which the accounts table refuses.
    return names.value(static_cast<int>(value));
}

template <typename E>
std::optional<E> valueOf(const QStringList& names, const QString& name)
{
    // The match is exact, case included. The position found is the enum's value, so the lists must
    // keep the enums' order.
    const qsizetype at = names.indexOf(name);
    if (at < 0)
        return std::nullopt;
    return static_cast<E>(at);
}

// Digits with at most one point (at least one digit): their exact value
// and the decimals after the point.
std::optional<std::pair<calc::Exact, int>> plainNumber(const QString& text)
{
    // The length limit also bounds the size of the big integers built below.
    if (text.isEmpty() || text.size() > 30)
        return std::nullopt;
    QString digits;
    // -1 means no point has been seen yet. A second point fails the first test and, not being a
    // digit, makes the text invalid.
    int decimals = -1;
    for (const QChar c : text) {
        if (c == QLatin1Char('.') && decimals < 0) {
            decimals = 0;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            if (decimals >= 0)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." gets this far without a digit.
    if (digits.isEmpty())
        return std::nullopt;
    const int places = decimals < 0 ? 0 : decimals;
    // "2.50" becomes 250 / 100 with 2 places. The places count the digits as typed, trailing zeros
    // included, so the callers' limits on decimals apply to the typed text and not to the value.
    mpz_class whole(digits.toStdString(), 10);
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(places));
    calc::Exact value(whole, scale);
    // GMP expects fractions in lowest terms for arithmetic and comparison: 250 / 100 becomes 5 /
    // 2.
    value.canonicalize();
    return std::make_pair(value, places);
}

// A finite decimal's shortest text: "2.5", "0", "1.9".
QString decimalText(const calc::Exact& value)
{
    calc::Exact scaled = value;
    int places = 0;
    // Multiplies by ten until the denominator is 1: 5 / 2 becomes 25 after one round, so one
    // place. A value such as 1 / 3 would never get there, hence the bound on the rounds.
    while (scaled.get_den() != 1 && places < 60) {
        scaled *= 10;
        ++places;
    }
    std::string digits = scaled.get_num().get_str();
    // The sign comes off so that the padding below counts digits alone.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.erase(0, 1);
    if (places > 0) {
        // 1 / 20 is 5 with two places: padded to "005", so that the point has a digit before it,
        // and then "0.05".
        if (static_cast<int>(digits.size()) <= places)
            digits.insert(0, static_cast<size_t>(places + 1) - digits.size(), '0');
        digits.insert(digits.size() - static_cast<size_t>(places), 1, '.');
    }
    return QString::fromStdString((negative ? "-" : "") + digits);
}

calc::Exact exactOf(const QString& decimal)
{
    // Text that is no plain number counts as 0 here, without an error; accountProblem is where
    // such text is reported.
    return plainNumber(decimal).value_or(std::make_pair(calc::Exact(0), 0)).first;
}

const QSet<QString>& isoCurrencies()
{
    // Filled once, on the first call, from the currencies of the locales Qt knows. The length test
    // leaves out locales that give no code.
    static const QSet<QString> codes = [] {
        QSet<QString> found;
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            const QString code = locale.currencySymbol(QLocale::CurrencyIsoCode);
            if (code.size() == 3)
                found.insert(code);
        }
        return found;
    }();
    return codes;
}

QString plural(qint64 count, const QString& one, const QString& many)
{
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

QString readError(const QString& path, const QString& why)
{
    // Both texts go in with one arg call, so a "%2" inside the path is not taken for a
    // placeholder.
    return QStringLiteral("Cannot read the accounts in the trade database %1: %2").arg(path, why);
}

// A transaction that writes from its start, rolled back unless committed.
class Writing {
public:
    Writing(QSqlDatabase db, const QString& path) : db_(std::move(db))
    {
        QSqlQuery begin(db_);
        // IMMEDIATE takes the write lock at once. What a method reads after this, such as whether
        // a name is taken or an account is in use, cannot be changed by another program before the
        // commit.
        started_ = begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (started_)
            return;
        // SQLITE_BUSY and SQLITE_LOCKED: another program writes.
        const int code = begin.lastError().nativeErrorCode().toInt() & 0xff;
        // The mask keeps the primary result code: an extended code such as 517 reads as 5.
        error_ = code == 5 || code == 6
            ? QStringLiteral("Another program is using the trade database %1; try again when it is free.").arg(path)
            : QStringLiteral("Cannot change the trade database %1: %2").arg(path, databaseErrorText(begin.lastError()));
    }
    ~Writing()
    {
        // Covers each return before the commit as well as a commit that failed, since done_ is
        // still false in both cases.
        if (started_ && !done_)
            QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
    }
    // A copy would share the transaction, and its destructor could roll it back while the first
    // object still writes.
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;
    bool started() const { return started_; }
    const QString& error() const { return error_; }
    bool commit(QString* error)
    {
        QSqlQuery commit(db_);
        // SQLite can leave the transaction open when COMMIT fails, for example while the database
        // is busy; done_ then stays false and the destructor ends it.
        done_ = commit.exec(QStringLiteral("COMMIT"));
        if (!done_)
            *error = databaseErrorText(commit.lastError());
        return done_;
    }

private:
    QSqlDatabase db_;
    bool started_ = false;
    bool done_ = false;
    QString error_;
};

// Runs a query that is already prepared and bound. *error is written on failure and left alone on
// success.
bool exec(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    *error = databaseErrorText(q.lastError());
    return false;
}

Account accountFromQuery(const QSqlQuery& q)
{
    Account a;
    a.id = q.value(0).toLongLong();
    a.name = q.value(1).toString();
    // A stored name that is not in its list falls back to a default instead of failing the read.
    // The same holds for the commission model, the tax and the rounding below.
    a.kind = valueOf<AccountKind>(kKindNames, q.value(2).toString()).value_or(AccountKind::Bookmaker);
    a.currency = q.value(3).toString();
    a.commissionModel = valueOf<CommissionModel>(kModelNames, q.value(4).toString()).value_or(CommissionModel::None);
    a.commission = q.value(5).toString();
    a.discount = q.value(6).toString();
    a.taxOn = valueOf<TaxOn>(kTaxNames, q.value(7).toString()).value_or(TaxOn::None);
    a.tax = q.value(8).toString();
    a.rounding = valueOf<PayoutRounding>(kRoundingNames, q.value(9).toString()).value_or(PayoutRounding::Down);
    a.stepCents = q.value(10).toLongLong();
    a.minStakeCents = q.value(11).toLongLong();
    // NULL leaves maxStakeCents empty, which means no limit.
    if (!q.value(12).isNull())
        a.maxStakeCents = q.value(12).toLongLong();
    return a;
}

void bindAccount(QSqlQuery& q, const Account& a)
{
    // The thirteen values follow the order of the placeholders in both add and update; a change
    // here needs the same change in both statements. The name is trimmed and its key derived at
    // this point, so the two columns cannot disagree.
    q.addBindValue(a.name.trimmed());
    q.addBindValue(accountNameKey(a.name));
    q.addBindValue(nameOf(kKindNames, a.kind));
    q.addBindValue(a.currency);
    q.addBindValue(nameOf(kModelNames, a.commissionModel));
    q.addBindValue(a.commission);
    q.addBindValue(a.discount);
    q.addBindValue(nameOf(kTaxNames, a.taxOn));
    q.addBindValue(a.tax);
    q.addBindValue(nameOf(kRoundingNames, a.rounding));
    q.addBindValue(a.stepCents);
    q.addBindValue(a.minStakeCents);
    // An empty maximum is bound as a NULL of integer type.
    q.addBindValue(a.maxStakeCents ? QVariant(*a.maxStakeCents) : QVariant(QMetaType(QMetaType::LongLong)));
}

// The bookmaker texts of the legs and movements without a link that name
// the account of key, in either table.
bool unlinkedNames(QSqlDatabase db, const QString& table, const QString& key, QHash<QString, qint64>* names, QString* error)
{
    // Grouping gives each spelling once with its row count. For one key, "Bet One" with 3 rows and
    // "BET ONE" with 2 are two entries: update needs the spellings, use needs the counts.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT bookmaker, count(*) FROM %1 WHERE account_id IS NULL AND bookmaker <> ''"
                               " GROUP BY bookmaker").arg(table))) {
        *error = databaseErrorText(q.lastError());
        return false;
    }
    // Compared here and not in SQL, because the key uses Qt's Unicode case folding, while SQLite's
    // built-in lower() folds ASCII letters alone.
    while (q.next())
        if (accountNameKey(q.value(0).toString()) == key)
            names->insert(q.value(0).toString(), q.value(1).toLongLong());
    // next() returns false at the end of the rows and on a failure alike; lastError tells them
    // apart.
    if (q.lastError().isValid()) {
        *error = databaseErrorText(q.lastError());
        return false;
    }
    return true;
}

// Another account with the name of account, whose id is not account's.
bool nameTaken(QSqlDatabase db, const Account& account, bool* taken, QString* error)
{
    // The id is excluded so that an account can keep its own name, or change its case, in an
    // update. For a new account add sets the id to 0 first.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM accounts WHERE name_key = ? AND id <> ?"));
    q.addBindValue(accountNameKey(account.name));
    q.addBindValue(account.id);
    if (!exec(q, error))
        return false;
    *taken = q.next();
    return true;
}

QString takenText(const QString& name)
{
    return QStringLiteral("There is already an account named \"%1\"; names differ by more than case.").arg(name.trimmed());
}

} // namespace

QString effectiveCommission(const Account& account)
{
    // The discount is a percentage of the commission itself: 5 with a discount of 20 gives 5 * (1
    // - 20 / 100) = 4.
    const calc::Exact rate = exactOf(account.commission) * (1 - exactOf(account.discount) / 100);
    return decimalText(rate);
}

QString accountNameProblem(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("An account needs a name.");
    // Goes by code points, not UTF-16 units, so a character stored as a surrogate pair is
    // classified as a whole and counts once towards the length.
    for (const char32_t c : trimmed.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return QStringLiteral("An account's name is one line without control characters.");
    }
    if (trimmed.toUcs4().size() > kLongestAccountName)
        return QStringLiteral("An account's name is at most %1 characters long.").arg(kLongestAccountName);
    return {};
}

// Two names are the same account when these keys are equal: " Bet One" and "BET ONE" share one.
// The key is stored in name_key under a UNIQUE constraint, so with a different folding, rows
// already written would no longer match.
QString accountNameKey(const QString& name) { return name.trimmed().toCaseFolded(); }

std::optional<QString> currencyCode(const QString& text)
{
    // " usd " becomes "USD". The upper-case form is the one stored and compared.
    const QString code = text.trimmed().toUpper();
    if (code.size() != 3 || !isoCurrencies().contains(code))
        return std::nullopt;
    return code;
}

std::optional<QString> percentText(const QString& typed, int max, bool maxIncluded, const QString& what, QString* problem)
{
    // " 2.50 % " passes through "2.50" to the result "2.5". One percent sign is removed, and an
    // empty text counts as 0.
    QString text = typed.trimmed();
    if (text.endsWith(QLatin1Char('%')))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("0");
    const auto number = plainNumber(text);
    // No test for below 0 is needed: plainNumber refuses a minus sign.
    const bool inRange = number && (maxIncluded ? number->first <= max : number->first < max);
    if (!number || !inRange || number->second > 6) {
        *problem = QStringLiteral("%1 is a percentage from 0 to %2%3, with at most 6 decimals.")
                       .arg(what)
                       .arg(max)
                       .arg(maxIncluded ? QString() : QStringLiteral(" (not %1 itself)").arg(max));
        return std::nullopt;
    }
    // This shortest form is the one accountProblem requires an account to hold.
    return decimalText(number->first);
}

std::optional<qint64> moneyCents(const QString& typed, const QString& what, QString* problem)
{
    QString text = typed.trimmed();
    // One leading "$" is dropped. Unlike percentText, an empty amount is refused and not read as
    // 0.
    if (text.startsWith(QLatin1Char('$')))
        text = text.mid(1).trimmed();
    const auto number = plainNumber(text);
    if (!number || number->second > 2 || number->first * 100 > calc::Exact(mpz_class(std::to_string(kMostAccountCents)))) {
        *problem = QStringLiteral("%1 is an amount of money such as 2.50, in whole cents, at most %2.")
                       .arg(what, centsText(kMostAccountCents));
        return std::nullopt;
    }
    // With at most two decimals the hundredfold is a whole number, so its numerator is the amount
    // in cents: 2.50 is 5 / 2, and 5 / 2 * 100 is 250.
    const calc::Exact cents = number->first * 100;
    return static_cast<qint64>(cents.get_num().get_si());
}

// Returns the first problem found, or an empty string for an account that can be stored. It
// expects values already in stored form and corrects nothing; add and update call it before they
// take the write lock.
QString accountProblem(const Account& account)
{
    if (QString problem = accountNameProblem(account.name); !problem.isEmpty())
        return problem;
    // An unknown code gives nullopt, which equals no text. "usd" fails too, because its code "USD"
    // differs from what the account holds.
    if (currencyCode(account.currency) != account.currency)
        return QStringLiteral("\"%1\" is no ISO 4217 currency code (such as USD, EUR or GBP).").arg(account.currency);
    QString problem;
    // text is a reference into account, which outlives this table; the strings are not copied.
    const struct {
        const QString& text;
        int max;
        bool included;
        const char* what;
    } percents[] = {{account.commission, 100, false, "The commission"}, {account.discount, 100, true, "The discount"},
        {account.tax, 100, false, "The tax"}};
    // percentText can refuse the text or return a different one. In the second case problem stays
    // empty: "2.50" is a valid percentage but would be stored as "2.5", so it is reported as not
    // in its exact form.
    for (const auto& p : percents)
        if (percentText(p.text, p.max, p.included, QString::fromLatin1(p.what), &problem) != p.text)
            return problem.isEmpty() ? QStringLiteral("%1 is not kept in its exact form.").arg(QString::fromLatin1(p.what))
                                     : problem;
    if (account.stepCents < 1 || account.stepCents > kMostAccountCents)
        return QStringLiteral("The stake step is at least 0.01 and at most %1.").arg(centsText(kMostAccountCents));
    if (account.minStakeCents < 0 || account.minStakeCents > kMostAccountCents)
        return QStringLiteral("The minimum stake is from 0.00 to %1.").arg(centsText(kMostAccountCents));
    if (account.maxStakeCents && (*account.maxStakeCents < 1 || *account.maxStakeCents > kMostAccountCents))
        return QStringLiteral("The maximum stake is from 0.01 to %1, or empty for no limit.").arg(centsText(kMostAccountCents));
    // An equal minimum and maximum are allowed, as in the table's own CHECK.
    if (account.maxStakeCents && *account.maxStakeCents < account.minStakeCents)
        return QStringLiteral("The maximum stake (%1) is below the minimum stake (%2).")
            .arg(centsText(*account.maxStakeCents), centsText(account.minStakeCents));
    return {};
}

QString rateHint(const QDate& typedOn, const QDate& today)
{
    if (!typedOn.isValid())
        return QStringLiteral("Rate of an unknown day");
    const QString day = typedOn.toString(Qt::ISODate);
    // A rate 7 days old still shows its day alone; from 8 days on the age is added. A day after
    // today gives a negative age and so shows the day alone.
    const qint64 age = typedOn.daysTo(today);
    if (age > 7)
        return QStringLiteral("Rate of %1, %2 days old").arg(day).arg(age);
    return QStringLiteral("Rate of %1").arg(day);
}

QList<Account> AccountStore::accounts(QString* error) const
{
    QList<Account> list;
    // false keeps Qt from opening the connection here if it is closed.
    QSqlQuery q(QSqlDatabase::database(trades_.connectionName(), false));
    // The rows are read once from first to last, so the query need not cache them.
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT %1 FROM accounts ORDER BY name_key, id").arg(kAccountColumns))) {
        *error = readError(trades_.path(), databaseErrorText(q.lastError()));
        return {};
    }
    while (q.next())
        list << accountFromQuery(q);
    // A list cut short by a failure is dropped, not returned in part. An empty list can also mean
    // that there are no accounts, so the caller has to tell the two apart by *error, which is
    // written on failure alone.
    if (q.lastError().isValid()) {
        *error = readError(trades_.path(), databaseErrorText(q.lastError()));
        return {};
    }
    return list;
}

std::optional<Account> AccountStore::account(qint64 id, QString* error) const
{
    // update, use and remove call this too. Inside a Writing it runs on the same connection and so
    // within that transaction.
    QSqlQuery q(QSqlDatabase::database(trades_.connectionName(), false));
    q.prepare(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(kAccountColumns));
    q.addBindValue(id);
    QString why;
    if (!exec(q, &why)) {
        *error = readError(trades_.path(), why);
        return std::nullopt;
    }
    // A missing row is reported as an error, so nullopt comes with a text in *error in either
    // case.
    if (!q.next()) {
        *error = QStringLiteral("That account is no longer in the trade database.");
        return std::nullopt;
    }
    return accountFromQuery(q);
}

bool AccountStore::add(Account& account, QString* error)
{
    if (QString problem = accountProblem(account); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    Writing writing(db, trades_.path());
    if (!writing.started()) {
        *error = writing.error();
        return false;
    }
    // Set before nameTaken, which would otherwise leave out the account that has this id. The
    // caller's object keeps the 0 if a later step fails.
    account.id = 0;
    bool taken = false;
    // Asked ahead of the INSERT so that the user reads a plain message and not the database's text
    // about the UNIQUE constraint.
    if (!nameTaken(db, account, &taken, error))
        return false;
    if (taken) {
        *error = takenText(account.name);
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO accounts (name, name_key, kind, currency, commission_model, commission, discount,"
                             " tax_on, tax, rounding, step_cents, min_stake_cents, max_stake_cents)"
                             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bindAccount(q, account);
    if (!exec(q, error) || !writing.commit(error))
        return false;
    // The caller's account gets its new id and the trimmed name, as stored, after the commit has
    // succeeded.
    account.id = q.lastInsertId().toLongLong();
    account.name = account.name.trimmed();
    return true;
}

bool AccountStore::update(const Account& account, QString* error)
{
    if (QString problem = accountProblem(account); !problem.isEmpty()) {
        *error = problem;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    Writing writing(db, trades_.path());
    if (!writing.started()) {
        *error = writing.error();
        return false;
    }
    // Read under the write lock: the old name decides which rows are renamed below, and a missing
    // account ends the update here.
    const std::optional<Account> before = this->account(account.id, error);
    if (!before)
        return false;
    bool taken = false;
    if (!nameTaken(db, account, &taken, error))
        return false;
    if (taken) {
        *error = takenText(account.name);
        return false;
    }
    const QString name = account.name.trimmed();
    // Compared with case, so a change from "bet one" to "Bet One" is carried to the legs and
    // movements as well, although the key stays the same.
    if (name != before->name) {
        // The legs and movements that carry the old name carry the new one.
        for (const QString& table : {QStringLiteral("legs"), QStringLiteral("movements")}) {
            QHash<QString, qint64> names;
            // Looks the unlinked rows up by the old name's key, so spellings that differ from it
            // in case are renamed too.
            if (!unlinkedNames(db, table, accountNameKey(before->name), &names, error))
                return false;
            QSqlQuery rename(db);
            rename.prepare(QStringLiteral("UPDATE %1 SET bookmaker = ? WHERE account_id = ?").arg(table));
            rename.addBindValue(name);
            rename.addBindValue(account.id);
            if (!exec(rename, error))
                return false;
            // One update for each spelling found, since SQL compares the names exactly. These rows
            // get the new name but keep their NULL account_id.
            for (auto it = names.cbegin(); it != names.cend(); ++it) {
                rename.prepare(QStringLiteral("UPDATE %1 SET bookmaker = ? WHERE account_id IS NULL AND bookmaker = ?").arg(table));
                rename.addBindValue(name);
                rename.addBindValue(it.key());
                if (!exec(rename, error))
                    return false;
            }
        }
        // The remembered name changes where it is spelled exactly like the old one.
        QSqlQuery remembered(db);
        remembered.prepare(QStringLiteral("UPDATE bookmaker_names SET bookmaker = ? WHERE bookmaker = ?"));
        remembered.addBindValue(name);
        remembered.addBindValue(before->name);
        if (!exec(remembered, error))
            return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE accounts SET name = ?, name_key = ?, kind = ?, currency = ?, commission_model = ?,"
                             " commission = ?, discount = ?, tax_on = ?, tax = ?, rounding = ?, step_cents = ?,"
                             " min_stake_cents = ?, max_stake_cents = ? WHERE id = ?"));
    bindAccount(q, account);
    // Binds after the thirteen account values, for the placeholder in WHERE.
    q.addBindValue(account.id);
    // The commit runs if the update succeeded. Otherwise Writing rolls back, and the renamed legs
    // and movements return to the old name with it.
    return exec(q, error) && writing.commit(error);
}

std::optional<AccountUse> AccountStore::use(qint64 id, QString* error) const
{
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    const std::optional<Account> found = account(id, error);
    if (!found)
        return std::nullopt;
    AccountUse use;
    for (const QString& table : {QStringLiteral("legs"), QStringLiteral("movements")}) {
        // count refers to the field of the table in hand, so the sum below lands directly in use.
        qint64& count = table == QLatin1String("legs") ? use.legs : use.movements;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT count(*) FROM %1 WHERE account_id = ?").arg(table));
        q.addBindValue(id);
        QString why;
        QHash<QString, qint64> names;
        if (!exec(q, &why) || !q.next() || !unlinkedNames(db, table, accountNameKey(found->name), &names, &why)) {
            *error = readError(trades_.path(), why);
            return std::nullopt;
        }
        count = q.value(0).toLongLong();
        // Unlinked rows that carry the name in some spelling count as well: 3 linked legs, 2 of
        // "Bet One" and 1 of "BET ONE" make 6.
        for (const qint64 n : names)
            count += n;
    }
    return use;
}

bool AccountStore::remove(qint64 id, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    Writing writing(db, trades_.path());
    if (!writing.started()) {
        *error = writing.error();
        return false;
    }
    const std::optional<Account> found = account(id, error);
    if (!found)
        return false;
    // Counted in the transaction that deletes, so no other program can add a leg for the account
    // between the two steps.
    const std::optional<AccountUse> inUse = use(id, error);
    if (!inUse)
        return false;
    // The foreign keys cover linked rows at most; this test also stops a deletion when rows name
    // the account without a link.
    if (inUse->any()) {
        *error = QStringLiteral("%1 has %2 and %3 and cannot be deleted.")
                     .arg(found->name, plural(inUse->legs, QStringLiteral("leg"), QStringLiteral("legs")),
                         plural(inUse->movements, QStringLiteral("movement"), QStringLiteral("movements")));
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM accounts WHERE id = ?"));
    q.addBindValue(id);
    return exec(q, error) && writing.commit(error);
}

QList<CurrencyRate> AccountStore::rates(QString* error) const
{
    QList<CurrencyRate> list;
    QSqlQuery q(QSqlDatabase::database(trades_.connectionName(), false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT currency, rate, typed_on FROM rates ORDER BY currency"))) {
        *error = readError(trades_.path(), databaseErrorText(q.lastError()));
        return {};
    }
    // A date that is not in ISO form becomes an invalid QDate, which rateHint words as a rate of
    // an unknown day.
    while (q.next())
        list << CurrencyRate{q.value(0).toString(), q.value(1).toString(), QDate::fromString(q.value(2).toString(), Qt::ISODate)};
    if (q.lastError().isValid()) {
        *error = readError(trades_.path(), databaseErrorText(q.lastError()));
        return {};
    }
    return list;
}

bool AccountStore::setRate(const QString& currency, const QString& rate, const QDate& typedOn, QString* error)
{
    const std::optional<QString> code = currencyCode(currency);
    if (!code) {
        *error = QStringLiteral("\"%1\" is no ISO 4217 currency code (such as USD, EUR or GBP).").arg(currency.trimmed());
        return false;
    }
    // No percent or currency sign is removed here, and an empty text is refused. The exact value
    // is stored in its shortest form: "1.2500" is kept as "1.25".
    const auto number = plainNumber(rate.trimmed());
    // plainNumber accepts "0", so the lower bound needs its own test.
    if (!number || number->first <= 0 || number->first > 1000000000 || number->second > 10) {
        *error = QStringLiteral("A rate is the base units one %1 is worth: above 0, at most 1000000000, with at most 10 decimals.")
                     .arg(*code);
        return false;
    }
    if (!typedOn.isValid()) {
        *error = QStringLiteral("A rate needs the day it was typed.");
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    Writing writing(db, trades_.path());
    if (!writing.started()) {
        *error = writing.error();
        return false;
    }
    QSqlQuery q(db);
    // currency is the table's primary key: a second rate for the same currency replaces the first,
    // and its day with it.
    q.prepare(QStringLiteral("INSERT INTO rates (currency, rate, typed_on) VALUES (?, ?, ?)"
                             " ON CONFLICT (currency) DO UPDATE SET rate = excluded.rate, typed_on = excluded.typed_on"));
    q.addBindValue(*code);
    q.addBindValue(decimalText(number->first));
    q.addBindValue(typedOn.toString(Qt::ISODate));
    return exec(q, error) && writing.commit(error);
}

bool AccountStore::removeRate(const QString& currency, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(trades_.connectionName(), false);
    Writing writing(db, trades_.path());
    if (!writing.started()) {
        *error = writing.error();
        return false;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM rates WHERE currency = ?"));
    // The code is brought to its stored form but not checked. Removing a currency that has no rate
    // deletes nothing and still returns true.
    q.addBindValue(currency.trimmed().toUpper());
    return exec(q, error) && writing.commit(error);
}

// Returns the statements in the order they have to run: the accounts table comes before the
// columns that refer to it, those columns before their indexes, and the default accounts last.
QStringList accountSchemaSteps()
{
    // A default account: name, kind, commission model, percent, rounding.
    const auto seed = [](const char* name, const char* kind, const char* model, const char* percent, const char* rounding) {
        // The texts are placed between quotes in the statement without escaping, so a seed name
        // must not contain an apostrophe. name_key comes from accountNameKey, as for accounts
        // added later, so the check for taken names sees the defaults too.
        const QString text = QString::fromLatin1(name);
        return QStringLiteral("INSERT INTO accounts (name, name_key, kind, currency, commission_model, commission, discount,"
                              " tax_on, tax, rounding, step_cents, min_stake_cents, max_stake_cents)"
                              " VALUES ('%1', '%2', '%3', 'USD', '%4', '%5', '0', 'none', '0', '%6', 1, 0, NULL)")
            .arg(text, accountNameKey(text), QString::fromLatin1(kind), QString::fromLatin1(model),
                QString::fromLatin1(percent), QString::fromLatin1(rounding));
    };
    // The added account_id columns are NULL in legs and movements that already exist;
    // unlinkedNames matches those rows by name. The indexes leave NULL out, yet still serve the
    // queries for account_id = ?, because a NULL cannot satisfy that comparison.
    return {QStringLiteral("CREATE TABLE accounts ("
                           " id INTEGER PRIMARY KEY,"
                           " name TEXT NOT NULL, name_key TEXT NOT NULL UNIQUE,"
                           " kind TEXT NOT NULL CHECK (kind IN ('bookmaker','exchange')),"
                           " currency TEXT NOT NULL CHECK (length(currency) = 3),"
                           " commission_model TEXT NOT NULL CHECK (commission_model IN ('none','each bet','net market')),"
                           " commission TEXT NOT NULL, discount TEXT NOT NULL,"
                           " tax_on TEXT NOT NULL CHECK (tax_on IN ('none','stake','winnings')), tax TEXT NOT NULL,"
                           " rounding TEXT NOT NULL CHECK (rounding IN ('down','nearest')),"
                           " step_cents INTEGER NOT NULL CHECK (step_cents > 0),"
                           " min_stake_cents INTEGER NOT NULL CHECK (min_stake_cents >= 0),"
                           " max_stake_cents INTEGER CHECK (max_stake_cents IS NULL OR max_stake_cents >= min_stake_cents))"),
        QStringLiteral("CREATE TABLE rates (currency TEXT PRIMARY KEY, rate TEXT NOT NULL, typed_on TEXT NOT NULL) WITHOUT ROWID"),
        QStringLiteral("ALTER TABLE legs ADD COLUMN account_id INTEGER REFERENCES accounts(id)"),
        QStringLiteral("ALTER TABLE movements ADD COLUMN account_id INTEGER REFERENCES accounts(id)"),
        QStringLiteral("CREATE INDEX legs_by_account ON legs(account_id) WHERE account_id IS NOT NULL"),
        QStringLiteral("CREATE INDEX movements_by_account ON movements(account_id) WHERE account_id IS NOT NULL"),
        seed("Exchange 2%", "exchange", "net market", "2", "nearest"),
        seed("Exchange 5%", "exchange", "net market", "5", "nearest"),
        seed("Bookmaker", "bookmaker", "none", "0", "down")};
}

} // namespace storage
