// Shaping the profit of a multi-way trade: outcomes brought to break-even,
// a target profit in place of the investment, each bookmaker's step,
// limit and currency, what whole stakes cost against the exact split, and
// the best few whole splits to choose from.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "calc_error.h"
#include "market/market_split.h"
#include "multiway_currency.h"
#include "multiway_edit.h"
#include "odds.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// An amount in whole cents: digits, then at most two decimals; nullopt
// for anything else or more than wholeDigits digits before the point.
std::optional<int64_t> centsOf(const QString& text, int wholeDigits)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    bool ok = !text.isEmpty() && text != QLatin1String(".") && whole.size() <= wholeDigits && fraction.size() <= 2;
    for (const QChar c : whole + fraction)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!ok)
        return std::nullopt;
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    return (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + fraction.toLongLong();
}

// A currency code as typed: three letters, any case.
bool isCurrencyCode(const QString& code)
{
    return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
}

} // namespace

void MultiwayWindow::ensureCoverTicks(int count)
{
    for (int k = static_cast<int>(covers_.size()); k < count; ++k) {
        auto* tick = new QCheckBox(outcomeProfits_.front()->parentWidget());
        const QString n = QString::number(k + 1);
        tick->setObjectName(QStringLiteral("MW_Cover") + n);
        tick->setToolTip(QStringLiteral("Break even if outcome ") + n
            + QStringLiteral(" happens, and share the profit among the others"));
        tick->setAccessibleName(QStringLiteral("Cover outcome ") + n);
        ui_->MW_Outcomes->addWidget(tick, k / 4, 2 * (k % 4));
        tick->setVisible(false);
        connect(tick, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
        covers_.push_back(tick);
    }
}

std::vector<bool> MultiwayWindow::coveredOutcomes(int count) const
{
    std::vector<bool> covered(static_cast<size_t>(count), false);
    bool any = false;
    for (int k = 0; k < count && k < static_cast<int>(covers_.size()); ++k)
        any = any || (covered[static_cast<size_t>(k)] = covers_[static_cast<size_t>(k)]->isChecked());
    return any ? covered : std::vector<bool>();
}

bool MultiwayWindow::readStepCents(int64_t& cents, QString& problem) const
{
    const std::optional<int64_t> read = centsOf(stepText(), 7);
    cents = read.value_or(0);
    if (cents <= 0) {
        problem = QStringLiteral("Step: type an amount from 0.01 to 9999999.99, with at most two decimals, such as 1, "
                                 "5 or 10.");
        return false;
    }
    return true;
}

bool MultiwayWindow::readTarget(std::optional<calc::Exact>& targetCents, QString& problem) const
{
    targetCents.reset();
    const QString text = MultiwayEdit::bareAmount(ui_->MW_Target->text());
    if (text.isEmpty())
        return true;
    const std::optional<int64_t> cents = centsOf(text, 9);
    if (!cents || *cents <= 0) {
        problem = QStringLiteral("Target profit: type an amount from 0.01 to 999999999.99, with at most two decimals, "
                                 "or leave it empty to split the investment.");
        return false;
    }
    targetCents = calc::Exact(*cents);
    return true;
}

bool MultiwayWindow::readRowLimits(const Row& row, int index, calc::Bet& bet, QString& problem) const
{
    const QString n = QString::number(index + 1);
    const QString code = row.currency->text().trimmed();
    const QString base = ui_->MW_BaseCurrency->text().trimmed();
    if (!code.isEmpty() && !isCurrencyCode(code)) {
        problem = QStringLiteral("Row ") + n + QStringLiteral(" currency: type a three-letter code such as EUR, or leave it "
                                                             "empty for the base currency.");
        return false;
    }
    const QString rateText = MultiwayEdit::bareAmount(row.rate->text());
    const bool foreign = !code.isEmpty() && code.compare(base, Qt::CaseInsensitive) != 0;
    if (!rateText.isEmpty()) {
        try {
            calc::parseFloat(rateText.toStdString());
            bet.rate = calc::exactDecimal(rateText.toStdString());
        } catch (const calc::CalcError& error) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" rate: ") + QString::fromStdString(error.what())
                + QLatin1Char('.');
            return false;
        }
        if (!(bet.rate > 0 && bet.rate <= 1'000'000)) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" rate must be above 0 and at most 1000000.");
            return false;
        }
        if (!foreign && bet.rate != 1) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" is in the base currency, whose rate is 1: clear its rate or "
                                                                 "type its currency.");
            return false;
        }
    } else if (foreign) {
        problem = QStringLiteral("Row ") + n + QStringLiteral(" is in ") + code.toUpper()
            + QStringLiteral(": type its rate, how many ") + (base.isEmpty() ? QStringLiteral("base units") : base.toUpper())
            + QStringLiteral(" one ") + code.toUpper() + QStringLiteral(" is worth.");
        return false;
    }
    const QString step = MultiwayEdit::bareAmount(row.step->text());
    if (!step.isEmpty()) {
        const std::optional<int64_t> cents = centsOf(step, 7);
        if (!cents || *cents <= 0) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" step: type an amount from 0.01 to 9999999.99, with at "
                                                                 "most two decimals, or leave it empty for the window's step.");
            return false;
        }
        bet.stepCents = *cents;
    }
    const QString most = MultiwayEdit::bareAmount(row.max->text());
    if (!most.isEmpty()) {
        const std::optional<int64_t> cents = centsOf(most, 9);
        if (!cents) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" maximum: type an amount from 0 to 999999999.99, with "
                                                                 "at most two decimals, or leave it empty for no limit.");
            return false;
        }
        bet.maxCents = *cents;
    }
    bet.roundNearest = row.nearest->isChecked();
    return true;
}

QString MultiwayWindow::baseSign() const { return currencySign(ui_->MW_BaseCurrency->text()); }

QString MultiwayWindow::rowSign(int index) const
{
    const QString code = rows_[static_cast<size_t>(index)].currency->text().trimmed();
    if (code.isEmpty() || code.compare(ui_->MW_BaseCurrency->text().trimmed(), Qt::CaseInsensitive) == 0)
        return baseSign();
    return currencySign(code);
}

QString MultiwayWindow::baseMoney(const calc::Exact& cents) const { return moneyWithSign(cents, baseSign()); }

QString MultiwayWindow::rowMoney(int index, const calc::Exact& cents) const
{
    return moneyWithSign(cents, rowSign(index));
}

void MultiwayWindow::clearWholeAnswers()
{
    supersedeWholeSearch();
    alternatives_.clear();
    const QSignalBlocker quiet(ui_->MW_Alternatives);
    ui_->MW_Alternatives->setRowCount(0);
    ui_->MW_Alternatives->setVisible(false);
    ui_->MW_RoundingCost->clear();
    ui_->MW_RoundingCost->setVisible(false);
}

void MultiwayWindow::showWholeAnswers(const calc::Market& market, const std::vector<calc::WholeStakes>& answers,
    int64_t stepCents)
{
    const calc::WholeStakes& best = answers.front();
    // The exact split of the same money, unrounded: what whole stakes cost.
    try {
        const calc::Exact exact = calc::exactSplitLevel(market, best.money);
        const calc::Exact cost = exact - best.level;
        const bool hasBase = best.money > 0;
        QString text = QStringLiteral("The exact split of ") + baseMoney(best.money) + QStringLiteral(" guarantees ")
            + baseMoney(exact);
        if (hasBase)
            text += QStringLiteral(" (") + qs(calc::formatExactPercent(exact * 100 / best.money)) + QLatin1Char(')');
        text += QStringLiteral("; these whole stakes ") + (cost >= 0 ? QStringLiteral("cost ") : QStringLiteral("gain "))
            + baseMoney(abs(cost));
        if (hasBase)
            text += QStringLiteral(" (") + qs(calc::formatExactPercent(abs(cost) * 100 / best.money)) + QLatin1Char(')');
        text += QLatin1Char('.');
        ui_->MW_RoundingCost->setText(text);
        ui_->MW_RoundingCost->setVisible(true);
    } catch (const calc::CalcError&) {
        // No exact split of that money (the kept bets need more): nothing to measure.
    }

    alternatives_.clear();
    alternativesStep_ = stepCents;
    // With covers the list ranks the profit where no covered outcome happens.
    const bool covers = !market.covered.empty();
    QTableWidget* table = ui_->MW_Alternatives;
    const QSignalBlocker quiet(table);
    table->setRowCount(0);
    for (const calc::WholeStakes& answer : answers) {
        if (answer.status != calc::WholeSplitStatus::Found)
            continue;
        QStringList stakes;
        for (size_t i = 0; i < answer.stakes.size(); ++i)
            stakes << wholeStakeText(static_cast<int>(i), answer.stakes[i], stepCents);
        const int at = table->rowCount();
        table->insertRow(at);
        table->setItem(at, 0,
            new QTableWidgetItem(QString::number(at + 1) + QStringLiteral(". ") + (covers ? QStringLiteral("at least ") : QString())
                + baseMoney(answer.level) + QStringLiteral(" on ") + baseMoney(answer.money) + QStringLiteral(": ") + stakes.join(QStringLiteral(", "))));
        alternatives_.push_back(answer.stakes);
    }
    table->resizeRowsToContents();
    int height = 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    table->setFixedHeight(height);
    table->setVisible(table->rowCount() > 1);
}

void MultiwayWindow::alternativeChosen(int index)
{
    if (index < 0 || index >= static_cast<int>(alternatives_.size()))
        return;
    const std::vector<int64_t>& stakes = alternatives_[static_cast<size_t>(index)];
    for (size_t i = 0; i < stakes.size() && i < static_cast<size_t>(rowCount_); ++i)
        if (!rows_[i].kept())
            rows_[i].stake->setText(wholeStakeText(static_cast<int>(i), stakes[i], alternativesStep_));
    stakesSplit_ = false;
    note_ = QStringLiteral("Whole stakes ") + QString::number(index + 1) + QStringLiteral(" of ")
        + QString::number(alternatives_.size()) + QStringLiteral(" chosen.");
    noteIsProblem_ = false;
    recompute(false);
}

QString MultiwayWindow::breakEvenText(const calc::Market& market, size_t bet, const std::optional<calc::Exact>& price)
{
    if (!price)
        return QStringLiteral("; no price of this row makes the market an arbitrage");
    const bool lay = market.bets[bet].side == calc::BetSide::Lay;
    return QStringLiteral("; break-even price ") + qs(calc::formatExactFixed(*price, 4))
        + (lay ? QStringLiteral(" (an arbitrage below it)") : QStringLiteral(" (an arbitrage above it)"));
}
