#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The bettor's accounts at bookmakers and exchanges, and the rates of
// their currencies to the base currency, kept in trades.sqlite beside the
// trades. Percentages are exact decimal texts and amounts whole cents:
// nothing here is a double.
namespace storage {

class TradeStore;

enum class AccountKind { Bookmaker, Exchange };
enum class CommissionModel { None, EachBet, NetMarket };
enum class TaxOn { None, Stake, Winnings };
enum class PayoutRounding { Down, Nearest };

struct Account {
    qint64 id = 0; // 0 until stored
    QString name;
    AccountKind kind = AccountKind::Bookmaker;
    QString currency = QStringLiteral("USD"); // ISO 4217
    CommissionModel commissionModel = CommissionModel::None;
    QString commission = QStringLiteral("0"); // percent of the winnings
    QString discount = QStringLiteral("0");   // percent off the commission
    TaxOn taxOn = TaxOn::None;
    QString tax = QStringLiteral("0"); // percent
    PayoutRounding rounding = PayoutRounding::Down;
    qint64 stepCents = 1;
    qint64 minStakeCents = 0;
    std::optional<qint64> maxStakeCents; // nothing: no limit

    bool operator==(const Account&) const = default;
};

// The commission the account charges in percent: its rate times
// (1 - discount / 100), exact, as a decimal text ("1.9").
QString effectiveCommission(const Account& account);

// The most a stake or step may be: a hundred billion in any currency.
inline constexpr qint64 kMostAccountCents = 10'000'000'000'000;
inline constexpr int kLongestAccountName = 60;

// What is wrong with a name (empty when nothing): one line of at most 60
// characters, without control characters, not empty. Spaces around it
// are not part of it.
QString accountNameProblem(const QString& name);
// The form two names are compared in: equal when they differ in case only.
QString accountNameKey(const QString& name);
// "EUR" for " eur "; nothing for a text that is no ISO 4217 code.
std::optional<QString> currencyCode(const QString& text);

// A percentage typed as digits with at most one point, an optional "%"
// after it, from 0 up to (and with maxIncluded, including) max: its exact
// decimal text without needless zeros ("2.5" for "02.50%"). Nothing, and
// why in problem, for any other text; what names the figure.
std::optional<QString> percentText(const QString& typed, int max, bool maxIncluded, const QString& what,
    QString* problem);
// An amount of money typed as digits with at most one point and two
// decimals, an optional "$" before them: whole cents up to
// kMostAccountCents.
std::optional<qint64> moneyCents(const QString& typed, const QString& what, QString* problem);
// Cents as the dialog shows them are centsText's ("2.00"; settlement.h).

// Everything about an account that no store could keep; empty when it
// may be kept.
QString accountProblem(const Account& account);

// A currency's rate: how many units of the base currency one unit is
// worth, as typed on a day.
struct CurrencyRate {
    QString currency;
    QString rate; // exact decimal text
    QDate typedOn;
};

// A rate's hint: "Rate of 2026-12-01, 14 days old" once it is more than a
// week old, "Rate of 2026-12-10" before.
QString rateHint(const QDate& typedOn, const QDate& today);

// How much of the history an account holds: the legs and the movements
// that are its own, by their link or, where they have none, by their
// bookmaker's name.
struct AccountUse {
    qint64 legs = 0;
    qint64 movements = 0;
    bool any() const { return legs > 0 || movements > 0; }
};

// The accounts and rates of one open trade store. Every change is one
// transaction; a refusal or failure changes nothing and says why in words.
class AccountStore {
public:
    explicit AccountStore(TradeStore& trades) : trades_(trades) {}

    // By name, ignoring case.
    QList<Account> accounts(QString* error) const;
    std::optional<Account> account(qint64 id, QString* error) const;
    // Stores a new account and sets its id.
    bool add(Account& account, QString* error);
    // The account of account.id with every field of account. A rename
    // follows into the legs and movements that carry the account's name.
    bool update(const Account& account, QString* error);
    // Refused, with "NAME has N legs and M movements and cannot be
    // deleted.", while any leg or movement is the account's.
    bool remove(qint64 id, QString* error);
    std::optional<AccountUse> use(qint64 id, QString* error) const;

    QList<CurrencyRate> rates(QString* error) const;
    // Replaces the currency's rate; rate as percentText reads it, but any
    // positive amount.
    bool setRate(const QString& currency, const QString& rate, const QDate& typedOn, QString* error);
    bool removeRate(const QString& currency, QString* error);

private:
    TradeStore& trades_;
};

// The steps that bring a database of schema version 6 to 7: the accounts
// with the three a first start has, the rates, and each leg's and
// movement's link to its account.
QStringList accountSchemaSteps();

} // namespace storage
