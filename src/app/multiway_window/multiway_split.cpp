// The split of the market as the fields hold it: what an edit splits
// again, and the split itself with its notes.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QLabel>

#include <algorithm>

#include "calc_error.h"
#include "market/market_dispatch.h"
#include "market/market_split.h"
#include "market/whole_stakes.h"
#include "multiway_edit.h"
#include "multiway_search.h"
#include "multiway_texts.h"
#include "text_format.h"

void MultiwayWindow::marketEdited()
{
    note_.clear();
    clearWholeAnswers();
    recompute(true);
}

void MultiwayWindow::namesEdited()
{
    // Rows that now share an outcome, or no longer do, make another
    // market; a new name alone only renames an outcome, and a split of the
    // same market is the same split.
    const calc::OutcomeNames names = outcomeNames();
    if (names.outcomeOfRow != groupingShown_.outcomeOfRow || names.anythingElse != groupingShown_.anythingElse
        || lineTexts() != linesShown_)
        marketEdited();
    else
        recompute(stakesSplit_);
}

void MultiwayWindow::stakeEdited(int index)
{
    note_.clear();
    clearWholeAnswers();
    Row& row = rows_[static_cast<size_t>(index)];
    row.keptStake.clear();
    // A kept stake sets the others; a stake typed over a split is only
    // evaluated, and stays until the next change splits again.
    if (!row.kept()) {
        stakesSplit_ = false;
        // The target's split would overwrite the stake typed.
        endSearch(targetTask_);
        targetAsked_.clear();
        updateSearchControls();
    }
    recompute(row.kept());
}

void MultiwayWindow::nudgeLayShift(int by)
{
    int shift = 0;
    QString problem;
    if (!readLayShift(shift, problem))
        shift = 0;
    ui_->MW_LayShift->setText(QString::number(std::clamp(shift + by, -100, 100)));
    ui_->MW_LayShift->selectAll();
    guarded([this] { marketEdited(); });
}

void MultiwayWindow::splitStakes()
{
    note_.clear();
    // Asked again, a target's split stopped before is searched again.
    if (targetKnown_ && targetKnown_->split.proof == calc::SearchProof::Stopped)
        targetKnown_.reset();
    recompute(true);
}

void MultiwayWindow::recompute(bool split)
{
    const QString sign = baseSign().trimmed();
    ui_->MW_InvestmentLabel->setText(QStringLiteral("&Investment ") + sign);
    ui_->MW_StepLabel->setText(QStringLiteral("S&tep ") + sign);
    // Rows in several currencies share one heading without a sign.
    bool oneSign = true;
    for (int i = 0; i < rowCount_ && oneSign; ++i)
        oneSign = rowSign(i) == baseSign();
    ui_->MW_Heading9->setText(oneSign ? sign + QStringLiteral("Profit") : QStringLiteral("Profit"));
    for (int i = 0; i < rowCount_; ++i)
        readOdds(rows_[static_cast<size_t>(i)]);
    // The fields are read once for the split, and once more for its figures.
    FormPass pass(*this);
    for (int i = rowCount_; i < kMaxRows; ++i) {
        Row& row = rows_[static_cast<size_t>(i)];
        row.liability->clear();
        row.ret->clear();
        row.profit->clear();
        row.percent->clear();
    }
    MarketReading reading;
    QString problem;
    auto fail = [&] {
        clearResults();
        showMessage(problem, !problem.startsWith(QLatin1String("Type")));
    };
    int shift = 0;
    if (!readMarket(reading, false, problem) || !readLayShift(shift, problem)) {
        ui_->MW_Arbs->clear();
        showOutcomeNames(outcomeNames());
        fail();
        return;
    }
    showOutcomeNames(reading.outcomes);
    // Only where the rows are one back bet on each outcome does the sum
    // mean something.
    const std::optional<calc::Exact> arbs = calc::arbitragePercent(reading.market);
    if (arbs)
        ui_->MW_Arbs->setText(qs(calc::formatExactPercent(*arbs)));
    else
        ui_->MW_Arbs->clear();

    QString shiftNote;
    // The money of the split's own stakes where nothing is kept: the exact
    // split stakes the investment, and rounding to the cent and keeping
    // covers whole may take it a few cents past; the window does not
    // refuse its own split.
    std::optional<calc::Exact> ownSplitMoney;
    if (split) {
        calc::Market& market = reading.market;
        const bool anyKept = std::any_of(market.bets.begin(), market.bets.end(),
            [](const calc::Bet& bet) { return bet.kept || bet.isFree(); });
        calc::Exact investment;
        std::optional<calc::Exact> target;
        if (!readTarget(target, problem)) {
            fail();
            return;
        }
        // With kept stakes a market of back bets needs the investment only
        // to cap the others where their profit would grow without bound.
        const bool needsInvestment = !target && (!anyKept || reading.hasLay);
        QString unneeded;
        const bool investmentReads = !target && readInvestment(investment, needsInvestment ? problem : unneeded);
        if (needsInvestment && !investmentReads) {
            fail();
            return;
        }
        const calc::Exact investmentCents = investmentReads ? investment : calc::Exact(0);
        std::vector<int64_t> stakes;
        if (!target && targetTask_) {
            endSearch(targetTask_);
            targetAsked_.clear();
            updateSearchControls();
        }
        if (target) {
            // The split for a target is in whole cents; the rows' own steps
            // are for whole stakes. Searched off the GUI thread when the
            // target or the market changes; this runs again with the answer.
            calc::Market inCents = market;
            for (calc::Bet& bet : inCents.bets)
                bet.stepCents = 0;
            const std::shared_ptr<const TargetSplit> known = targetSplit(inCents, *target);
            if (!known) {
                clearResults();
                showMessage(QStringLiteral("Finding the least stakes that guarantee the target of ") + baseMoney(*target)
                        + QStringLiteral("\u2026 (Esc stops)"),
                    false);
                return;
            }
            if (!known->error.isEmpty())
                throw calc::CalcError(known->error.toStdString());
            const calc::WholeStakes& reached = known->split;
            if (reached.proof == calc::SearchProof::Stopped) {
                searchState_ = QStringLiteral("stopped");
                problem = reached.gaveUp
                    ? QStringLiteral("Too many whole splits of this market come near the best to find the least stakes "
                                     "for the target of ")
                        + baseMoney(*target) + QLatin1Char('.')
                    : QStringLiteral("Stopped before the least stakes for the target of ") + baseMoney(*target)
                        + QStringLiteral(" were found.");
                fail();
                return;
            }
            searchState_ = reached.status == calc::WholeSplitStatus::Found ? QStringLiteral("proven") : QStringLiteral("none");
            if (reached.status != calc::WholeSplitStatus::Found) {
                problem = QStringLiteral("No stakes reach a guaranteed profit of ") + baseMoney(*target)
                    + QStringLiteral(" in this market.");
                // The stakes left in the fields are no split of this target.
                stakesSplit_ = false;
                fail();
                return;
            }
            stakes = reached.stakes;
        } else {
            stakes = calc::splitBets(market, investmentCents);
        }
        for (size_t i = 0; i < market.bets.size(); ++i)
            if (!market.bets[i].kept)
                market.bets[i].stakeCents = stakes[i];
        if (!target && !anyKept)
            ownSplitMoney = calc::evaluateBets(market).money;
        int applied = 0;
        shiftNote = shiftLayStake(market, shift, applied);
        // Stakes that do not fit are not written: the fields stay as they were.
        const calc::Exact money = calc::evaluateBets(market).money;
        if (!target && reading.hasLay && !(ownSplitMoney && money <= *ownSplitMoney)
            && !layMoneyFits(market, money, problem)) {
            fail();
            return;
        }
        for (size_t i = 0; i < market.bets.size(); ++i)
            if (!market.bets[i].kept)
                if (const QString text = rowMoney(static_cast<int>(i), calc::Exact(market.bets[i].stakeCents));
                    text != rows_[i].stake->text())
                    rows_[i].stake->setText(text);
        pass.forget();
        stakesSplit_ = true;
        shiftShown_ = applied;
        shiftNote_ = shiftNote;
    } else if (stakesSplit_) {
        shiftNote = shiftNote_;
    } else if (shift != 0) {
        shiftNote = QStringLiteral("The lay shift moves the lay stake of a split; these stakes are not one, so it is not "
                                   "applied.");
    }

    if (!readMarket(reading, true, problem)) {
        fail();
        return;
    }
    const calc::MarketFigures figures = calc::evaluateBets(reading.market);
    std::optional<calc::Exact> target;
    if (!readTarget(target, problem)) {
        fail();
        return;
    }
    if (!target && reading.hasLay && !(ownSplitMoney && figures.money <= *ownSplitMoney)
        && !layMoneyFits(reading.market, figures.money, problem)) {
        fail();
        return;
    }
    showFigures(reading, figures);

    const bool anyFree = std::any_of(reading.market.bets.begin(), reading.market.bets.end(),
        [](const calc::Bet& bet) { return bet.isFree(); });
    QStringList notes;
    if (!shiftNote.isEmpty())
        notes << shiftNote;
    if (stakesSplit_)
        for (const std::string& note : marketForm()->splitNotes(reading.market, target))
            notes << qs(note);
    const QString shared = sharedOutcomesText(reading);
    if (!shared.isEmpty())
        notes << shared;
    for (const std::string& note : marketForm()->layOutcomeNotes(reading))
        notes << qs(note);
    for (const std::string& note : marketForm()->minimumNotes(reading.market))
        notes << qs(note);
    // The figures have no betting tax in them: where an account takes one
    // they would promise more than it pays.
    for (int i = 0; i < rowCount_; ++i)
        if (const auto& account = rows_[static_cast<size_t>(i)].account;
            account && account->taxOn != storage::TaxOn::None && account->tax != QLatin1String("0"))
            notes << QStringLiteral("Row ") + QString::number(i + 1) + QStringLiteral("'s account takes a tax of ")
                    + account->tax
                    + (account->taxOn == storage::TaxOn::Stake ? QStringLiteral("% on its stake") : QStringLiteral("% of its winnings"))
                    + QStringLiteral(", which these figures leave out.");
    const QString middle = middleText(reading, figures);
    bool red = !note_.isEmpty() && noteIsProblem_;
    if (!note_.isEmpty()) {
        // The note says it.
    } else if (arbs && *arbs >= 100 && !anyFree) {
        notes << QStringLiteral("No arbitrage: the odds after commission add up to ") + qs(calc::formatExactPercent(*arbs))
                + QStringLiteral(", so every split loses.");
        red = true;
    } else if (figures.guaranteed < 0) {
        notes << QStringLiteral("These stakes make a loss if some outcome wins.");
        red = true;
    }
    if (!middle.isEmpty())
        notes << middle;
    // showMessage puts a note of the last command in front.
    showMessage(notes.isEmpty() ? note_ : notes.join(QLatin1Char(' ')), red);
}
