// The multi-way window's searches: best whole stakes and the alternatives,
// a target's least stakes and the break-even prices. Each runs on the
// thread pool on copies of plain values; its answers come back to the GUI
// thread and are shown only while the window's generation is the one the
// search started in, so that an edit supersedes it.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

#include <chrono>
#include <set>

#include "calc_error.h"
#include "market/market_dispatch.h"
#include "market/market_split.h"
#include "multiway_edit.h"
#include "multiway_search.h"

// One message from the search thread to the window. part says which member counts: split for SoFar
// and Best, alternatives for Alternatives. A filled error overrules part, which then just keeps
// its default.
struct MultiwayWindow::WholeAnswer {
    enum class Part {
        SoFar,        // a better split, the best not yet proven
        Best,         // the search's answer: proven, stopped or none
        Alternatives, // the others after a proven best
    };
    Part part = Part::Best;
    calc::WholeStakes split;
    calc::WholeAlternatives alternatives;
    QString error; // the engine's fault, told as the handlers' guard tells it
};

namespace {

// Each price's break-even price, where it could be worked out.
struct BreakEvens {
    // Two levels of empty: an outer one means the price could not be worked out, and the hint says
    // nothing of it; an inner one means that no price of the row makes an arbitrage, which
    // breakEvenText puts into words.
    std::vector<std::optional<std::optional<calc::Exact>>> prices;
};

// A better split found is shown at once, then no more often than this:
// the window would spend its time redrawing.
constexpr auto kSoFarEvery = std::chrono::milliseconds(100);

} // namespace

void MultiwayWindow::supersedeWholeSearch()
{
    // Answers already on their way carry the old number and are dropped when they arrive; ending
    // the task alone would not hold those back.
    ++wholeGeneration_;
    endSearch(wholeTask_);
    searchState_ = QStringLiteral("none");
    updateSearchControls();
}

// Only asks the tasks to stop. The generation and the asked key stay as they are, so a stopped
// search can still deliver its answer and have it shown as stopped. The break-even search is not
// among them.
void MultiwayWindow::stopSearches()
{
    for (const std::shared_ptr<SearchTask>& task : {wholeTask_, targetTask_})
        if (task)
            task->stop();
}

// Call this after each change to wholeTask_ or targetTask_, since the Esc shortcut and the cancel
// button follow those two pointers. The break-even search runs unannounced and does not count.
void MultiwayWindow::updateSearchControls()
{
    const bool searching = wholeTask_ || targetTask_;
    if (escape_)
        escape_->setEnabled(searching);
    ui_->MW_Cancel->setVisible(searching);
}

// Answers come in a fixed order: any number of SoFar, one Best, then Alternatives if the best was
// found and proven. An exception from the engine ends the sequence with a single error answer.
void MultiwayWindow::startBestSearch(BestQuestion question)
{
    // Shared with the answering lambda, which runs long after this call has returned; the search
    // itself works on its own copy, q.
    const auto asked = std::make_shared<const BestQuestion>(std::move(question));
    const quint64 generation = wholeGeneration_;
    searchState_ = QStringLiteral("searching");
    showMessage(asked->target ? QStringLiteral("Searching for the least whole stakes that guarantee the target of ")
                + baseMoney(*asked->target) + QStringLiteral("\u2026 (Esc stops)")
                              : QStringLiteral("Searching for the best whole stakes\u2026 (Esc stops)"),
        false);
    wholeTask_ = startSearch<WholeAnswer>(
        this,
        [q = *asked](SearchTask& task, const auto& give) {
            const calc::SearchControl* control = task.control();
            auto failed = [&](const std::exception& error) {
                WholeAnswer answer;
                answer.error = QString::fromStdString(error.what());
                give(answer);
            };
            calc::WholeStakes best;
            try {
                if (q.target) {
                    best = calc::stakesForTarget(q.market, *q.target, q.stepCents, control);
                } else {
                    // The first split passes without a wait, as last holds no time yet. Splits
                    // found at 0, 40 and 120 ms give answers at 0 and 120; the one skipped is no
                    // loss, because Best brings the final split anyway.
                    bool first = true;
                    std::chrono::steady_clock::time_point last;
                    auto soFar = [&](const calc::WholeStakes& split) {
                        const auto now = std::chrono::steady_clock::now();
                        if (!first && now - last < kSoFarEvery)
                            return;
                        first = false;
                        last = now;
                        WholeAnswer answer;
                        answer.part = WholeAnswer::Part::SoFar;
                        answer.split = split;
                        give(answer);
                    };
                    best = calc::bestWholeStakes({&q.market, q.investmentCents, q.stepCents, control, soFar});
                }
            } catch (const std::exception& error) {
                failed(error);
                return;
            }
            {
                WholeAnswer answer;
                answer.split = best;
                give(answer);
            }
            // Alternatives to a split that may not be the best would mislead. bestAnswered tests
            // the same condition to know whether more is to come, so the two must change together.
            if (best.status != calc::WholeSplitStatus::Found || best.proof != calc::SearchProof::Proven)
                return;
            WholeAnswer answer;
            answer.part = WholeAnswer::Part::Alternatives;
            try {
                if (q.target) {
                    // Others of the same money, for a bettor who would vary them.
                    const int64_t cents = calc::floorToCents(best.money / 100);
                    // The target's search minimises the money, so its alternatives are found by
                    // asking for the best splits of that same money. best.money counts cents,
                    // hence the division by 100 before floorToCents.
                    const calc::WholeStakesQuery same(&q.market, cents, q.stepCents, control);
                    const calc::WholeStakes top = calc::bestWholeStakes(same);
                    calc::WholeAlternatives more;
                    // Without a proven top split there is nothing to list alternatives after.
                    // stopped is true only for a search that was halted, not for one that gave up,
                    // and alternativesAnswered words its note by that.
                    if (top.proof == calc::SearchProof::Stopped) {
                        more.complete = false;
                        more.stopped = !top.gaveUp;
                    } else {
                        more = calc::wholeAlternativesAfter(same, top, kAlternatives);
                    }
                    answer.alternatives.complete = more.complete;
                    answer.alternatives.stopped = more.stopped;
                    answer.alternatives.splits = {best};
                    // The target's own split stands first in the list. The others join only if
                    // they were found and differ from it, until the list holds kAlternatives with
                    // that first one counted.
                    for (calc::WholeStakes& other : more.splits)
                        if (other.status == calc::WholeSplitStatus::Found && other.stakes != best.stakes
                            && answer.alternatives.splits.size() < kAlternatives)
                            answer.alternatives.splits.push_back(std::move(other));
                } else {
                    answer.alternatives = calc::wholeAlternativesAfter(
                        {&q.market, q.investmentCents, q.stepCents, control}, best, kAlternatives);
                }
            } catch (const std::exception& error) {
                failed(error);
                return;
            }
            give(answer);
        },
        [this, asked, generation](const WholeAnswer& answer) {
            if (generation != wholeGeneration_)
                return; // superseded
            // bestAnswered throws for an engine error, and this runs from no field's handler, so
            // the guard has to be put around it here.
            guarded([&] { bestAnswered(*asked, answer); });
        });
    updateSearchControls();
}

// Ends the task on whichever answer is the last: an error, a Best with nothing after it, or the
// alternatives. After a proven Best the task stays, so that Esc can still stop the work on the
// alternatives.
void MultiwayWindow::bestAnswered(const BestQuestion& question, const WholeAnswer& answer)
{
    if (!answer.error.isEmpty()) {
        // Tidied up before the throw, or the window would go on showing a search that is over.
        endSearch(wholeTask_);
        searchState_ = QStringLiteral("none");
        updateSearchControls();
        throw calc::CalcError(answer.error.toStdString());
    }
    switch (answer.part) {
    case WholeAnswer::Part::SoFar:
        showBestSplit(question, answer.split);
        return;
    case WholeAnswer::Part::Best:
        if (answer.split.status != calc::WholeSplitStatus::Found || answer.split.proof != calc::SearchProof::Proven) {
            // Nothing follows it.
            endSearch(wholeTask_);
            updateSearchControls();
        }
        showBestSplit(question, answer.split);
        return;
    case WholeAnswer::Part::Alternatives:
        endSearch(wholeTask_);
        updateSearchControls();
        alternativesAnswered(question, answer.alternatives);
        return;
    }
}

// Writes a found split into the stake fields, sets note_ to say how good it is, and lets recompute
// work out the figures from the fields. It runs for each SoFar answer and again for Best, so every
// call must leave the window consistent. Where no split was found the stakes are not touched.
void MultiwayWindow::showBestSplit(const BestQuestion& question, const calc::WholeStakes& best)
{
    const calc::Market& market = question.market;
    const int64_t stepCents = question.stepCents;
    QString stepMoney = baseMoney(calc::Exact(stepCents));
    // A step of whole units drops the last three characters, the point and the cents: 500 cents
    // reads as 5, while 250 keeps its 2.50.
    if (stepCents % 100 == 0)
        stepMoney.chop(3);
    const bool proven = best.proof == calc::SearchProof::Proven;
    // The proof is tested before the status, so "proven" is reached only by a found split that is
    // neither provisional nor stopped.
    searchState_ = best.proof == calc::SearchProof::BestSoFar ? QStringLiteral("searching")
        : best.proof == calc::SearchProof::Stopped           ? QStringLiteral("stopped")
        : best.status == calc::WholeSplitStatus::Found       ? QStringLiteral("proven")
                                                             : QStringLiteral("none");
    // Taken as a problem until a split turns up; recompute colours the message by this flag.
    noteIsProblem_ = true;
    if (best.status == calc::WholeSplitStatus::Found) {
        for (size_t i = 0; i < market.bets.size(); ++i)
            if (!market.bets[i].kept)
                rows_[i].stake->setText(wholeStakeText(static_cast<int>(i), best.stakes[i], stepCents));
        // These stakes are not recompute's own split. With the flag false, a mere change of name
        // evaluates them again and does not split them away.
        stakesSplit_ = false;
        noteIsProblem_ = false;
        const QString guaranteed = baseMoney(best.level);
        if (proven) {
            // With covered outcomes the profit differs by outcome: level holds where none of them
            // happens, so the note states the two cases apart.
            note_ = market.covered.empty()
                ? QStringLiteral("Best whole stakes in steps of ") + stepMoney + QStringLiteral(": a guaranteed profit of ")
                    + baseMoney(best.guaranteed) + QStringLiteral(" on ") + baseMoney(best.money) + QLatin1Char('.')
                : QStringLiteral("Best whole stakes in steps of ") + stepMoney + QStringLiteral(": at least ")
                    + baseMoney(best.level)
                    + QStringLiteral(" where no covered outcome happens, and no loss where one does, on ")
                    + baseMoney(best.money) + QLatin1Char('.');
        } else if (best.proof == calc::SearchProof::BestSoFar) {
            // mostBelowBest is the gap still open: 2.00 guaranteed with a gap of 0.30 means that
            // no split can guarantee more than 2.30.
            note_ = QStringLiteral("Best found so far: ") + guaranteed + QStringLiteral(" guaranteed")
                + (best.mostBelowBest ? QStringLiteral("; the best possible is at most ") + baseMoney(*best.mostBelowBest)
                        + QStringLiteral(" more")
                                      : QString())
                + QStringLiteral(". Still searching\u2026 (Esc stops).");
        } else {
            note_ = QStringLiteral("Stopped before the best could be proven: ") + guaranteed + QStringLiteral(" guaranteed")
                + (best.mostBelowBest ? QStringLiteral(", at most ") + baseMoney(*best.mostBelowBest)
                        + QStringLiteral(" below the best possible")
                                      : QString())
                + QLatin1Char('.');
            if (best.gaveUp)
                note_ += QStringLiteral(" Too many whole splits come near the best to tell which is best; a larger step "
                                        "may answer.");
        }
        // A list of one for now; a complete set of alternatives replaces it later.
        showWholeAnswers(market, {best}, stepCents);
    } else if (best.proof == calc::SearchProof::Stopped) {
        if (best.gaveUp)
            note_ = QStringLiteral("Too many whole splits of this market come near the best to tell which is best; the "
                                   "stakes are left as they were. A larger step may answer.");
        else if (question.target)
            note_ = QStringLiteral("Stopped before the least whole stakes for the target of ") + baseMoney(*question.target)
                + QStringLiteral(" were found; the stakes are left as they were.");
        else
            note_ = QStringLiteral("Stopped before any whole split making a profit was found; the stakes are left as "
                                   "they were.");
    } else {
        // What remains are final answers without a split. Found was dealt with above and stands
        // here only to make the switch complete.
        switch (best.status) {
        case calc::WholeSplitStatus::Found:
            break;
        case calc::WholeSplitStatus::NoProfit:
            if (question.target)
                note_ = QStringLiteral("No whole stakes in steps of ") + stepMoney
                    + QStringLiteral(" reach a guaranteed profit of ") + baseMoney(*question.target)
                    + QStringLiteral("; the stakes are left as they were.");
            else
                note_ = QStringLiteral("No whole split of ") + baseMoney(calc::Exact(question.investmentCents))
                    + QStringLiteral(" in steps of ") + stepMoney
                    + QStringLiteral(" makes a profit; the stakes are left as they were.");
            break;
        case calc::WholeSplitStatus::KeptOverInvestment:
            note_ = (question.hasLay ? QStringLiteral("The fixed stakes and liabilities come to more than the investment of ")
                                     : QStringLiteral("The fixed stakes come to more than the investment of "))
                + baseMoney(calc::Exact(question.investmentCents)) + QLatin1Char('.');
            break;
        case calc::WholeSplitStatus::TooLarge:
            note_ = QStringLiteral("Investments above ") + baseMoney(calc::Exact(calc::kMaxWholeInvestmentCents))
                + QStringLiteral(" are not searched in whole amounts.");
            break;
        }
    }
    // False, because a new split would overwrite the whole stakes just written. This call also
    // brings note_ to the screen.
    recompute(false);
}

// A complete list replaces the single split on show. An incomplete one is not shown at all, even
// if it holds some splits; the note about the best just gains a sentence saying why.
void MultiwayWindow::alternativesAnswered(const BestQuestion& question, const calc::WholeAlternatives& found)
{
    if (found.complete) {
        showWholeAnswers(question.market, found.splits, question.stepCents);
        return;
    }
    // The best stays as shown.
    note_ += (note_.isEmpty() ? QString() : QStringLiteral(" "))
        + (found.stopped ? QStringLiteral("The alternatives could not be completed: the search was stopped.")
                         : QStringLiteral("The alternatives could not be completed: too many whole splits come near the "
                                          "best."));
    recompute(false);
}

// One string that stands for the question a target's search answers; equal keys mean that the
// known split can be reused. Fields are gathered from the window's children, so a new field joins
// the key by itself, and one that the target's split does not read must be added to unused or each
// edit of it starts another search.
QString MultiwayWindow::targetKey() const
{
    // Every field that makes the market, and the target; not the
    // investment, the step or the lay shift, which the target's split
    // does not read, nor the stakes it sets.
    std::set<const QObject*> unused = {ui_->MW_Investment, ui_->MW_StepBox, ui_->MW_StepBox->lineEdit(), ui_->MW_LayShift};
    // Rows past rowCount_ are left out whole. In the rows in use, a stake that is not kept must
    // stay out: recompute writes the answer there, which would change the key and make the answer
    // look outdated at once. A kept stake is part of the question.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (static_cast<int>(i) >= rowCount_)
            for (QWidget* cell : row.cells())
                unused.insert(cell);
        else if (!row.kept())
            unused.insert(row.stake);
    }
    QStringList parts{QString::number(rowCount_)};
    for (const QLineEdit* field : findChildren<QLineEdit*>())
        if (!unused.count(field))
            parts << field->objectName() + QLatin1Char('=') + field->text();
    // Whether a box is enabled counts too: a ticked but disabled box adds "10", a ticked and
    // enabled one "11".
    for (const QCheckBox* box : findChildren<QCheckBox*>())
        if (!unused.count(box))
            parts << box->objectName() + QLatin1Char('=') + QString::number(box->isChecked()) + QString::number(box->isEnabled());
    for (const QComboBox* box : findChildren<QComboBox*>())
        if (!unused.count(box))
            parts << box->objectName() + QLatin1Char('=') + QString::number(box->currentIndex());
    // A control character between the parts keeps the text of one field from running into the
    // next.
    return parts.join(QChar(0x1f));
}

// Returns null while the answer is being searched for. The caller then shows a waiting message and
// gives up its pass; targetAnswered stores the answer and calls recompute again, which finds it
// here by its key.
std::shared_ptr<const MultiwayWindow::TargetSplit> MultiwayWindow::targetSplit(const calc::Market& market,
    const calc::Exact& target)
{
    const QString key = targetKey();
    // Errors and stopped searches are kept as well, so a recompute reports them without searching
    // again. splitStakes drops a stopped one when the user asks anew.
    if (targetKnown_ && targetKnown_->key == key)
        return targetKnown_;
    if (targetTask_ && targetAsked_ == key)
        return nullptr; // being searched
    // The older search is only asked to stop and may still answer; targetAnswered tells its answer
    // apart by the key.
    if (targetTask_)
        targetTask_->stop();
    targetAsked_ = key;
    searchState_ = QStringLiteral("searching");
    targetTask_ = startSearch<std::shared_ptr<const TargetSplit>>(
        this,
        [market, target, key](SearchTask& task, const auto& give) {
            auto split = std::make_shared<TargetSplit>();
            split->key = key;
            try {
                // The step of 1 is one cent; the whole-stakes step of the window plays no part in
                // a target's split.
                split->split = calc::stakesForTarget(market, target, 1, task.control());
            } catch (const std::exception& error) {
                // The failure travels as text, since an exception cannot cross to the GUI thread
                // by itself; recompute throws it there.
                split->error = QString::fromStdString(error.what());
            }
            give(std::shared_ptr<const TargetSplit>(std::move(split)));
        },
        [this](const std::shared_ptr<const TargetSplit>& split) { guarded([&] { targetAnswered(split); }); });
    updateSearchControls();
    return nullptr;
}

// Uses the key where the other searches use a generation number, because a late answer to an
// earlier question is still right for its fields and worth keeping.
void MultiwayWindow::targetAnswered(const std::shared_ptr<const TargetSplit>& split)
{
    const bool asked = split->key == targetAsked_;
    // A split found holds for its fields whenever they come back; one
    // stopped only says so where it was asked for.
    if (asked || split->split.proof != calc::SearchProof::Stopped)
        targetKnown_ = split;
    if (!asked)
        return;
    // Cleared before recompute, which may start a new search if the fields have changed; ending
    // the task afterwards would end that new one.
    endSearch(targetTask_);
    targetAsked_.clear();
    updateSearchControls();
    recompute(true);
}

// Replaces any earlier break-even search. The new number makes a late answer of the old one
// harmless, as its prices could belong to rows that have since changed.
void MultiwayWindow::findBreakEvens(const calc::Market& market)
{
    ++hintGeneration_;
    if (breakEvenTask_)
        breakEvenTask_->stop();
    const quint64 generation = hintGeneration_;
    // One copy for the search and the answer: neither changes it.
    const auto priced = std::make_shared<const calc::Market>(market);
    breakEvenTask_ = startSearch<BreakEvens>(
        this,
        [priced](SearchTask& task, const auto& give) {
            BreakEvens found;
            std::optional<calc::RowBreakEvens> prices = calc::rowBreakEvenPrices(*priced, task.control());
            // No prices means no answer, and the tooltips stay as they are.
            if (!prices)
                return;
            found.prices = std::move(*prices);
            give(found);
        },
        [this, priced, generation](const BreakEvens& found) {
            if (generation != hintGeneration_)
                return;
            const calc::Market& market = *priced;
            endSearch(breakEvenTask_);
            // Bounded by both lists, as each price belongs to the row of the same index.
            for (size_t i = 0; i < found.prices.size() && i < rows_.size(); ++i) {
                Row& row = rows_[i];
                // Built from the row's own hint each time, not from the tooltip, so that
                // break-even texts do not pile up.
                QString hint = row.hint;
                try {
                    if (found.prices[i])
                        hint += breakEvenText(market, i, *found.prices[i]);
                } catch (const std::exception&) {
                    // A price that cannot be written leaves the hint as it was.
                }
                row.decimal->setToolTip(hint);
            }
        });
}
