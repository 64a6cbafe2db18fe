/*
 * Works out a matched bet, a back at the bookmaker against a lay at the exchange, from five text
 * fields, and shows its figures while they are typed. A change of job or of a field ends in
 * recompute, which clears the old figures, reads the texts, has the calc functions solve them and
 * stores bet_ and answer_ last. Those two are set together and reset together, so an answer always
 * has the bet it came from. Saving and opening in the multi-way window both build on marketRows
 * and are refused while there is no answer.
 */
#include "window_placement.h"
#include "offers_window.h"
#include "ui_offers_window.h"

#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

#include "app_look.h"
#include "calc_error.h"
#include "desktop.h"
#include "market/field_text.h"
#include "multiway_edit.h"
#include "multiway_texts.h"
#include "multiway_trade_text.h"

namespace {

// The rows' names in the multi-way window and the log: one selection,
// backed at the bookmaker and laid at the exchange.
const QString kBackRow = QStringLiteral("Bookmaker bet");
const QString kLayRow = QStringLiteral("Exchange lay");
const QString kSelection = QStringLiteral("Selection");

} // namespace

// A std::exception thrown by the handler stops here instead of passing into Qt's event loop. The
// figures go first, bet_ and answer_ with them, so a half-filled window cannot be saved or opened
// elsewhere; the fault's text then stands in red in the message line.
template <class Handler>
void OffersWindow::guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        clearFigures();
        say(QString::fromStdString(error.what()) + QLatin1Char('.'), true);
    }
}

OffersWindow::OffersWindow(Desktop& desktop, SaveLogEntry saveLogEntry, OpenMultiway openMultiway, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::OffersWindow>()), desktop_(desktop),
      saveLogEntry_(std::move(saveLogEntry)), openMultiway_(std::move(openMultiway))
{
    ui_->setupUi(this);
    setFont(brelkinFont(QStringLiteral("small")));
    // The items are added in the order of the enum's values, because job() casts the chosen index
    // straight back to an OfferJob.
    for (int i = 0; i < calc::kOfferJobCount; ++i)
        ui_->OF_Job->addItem(qs(calc::offerJobName(static_cast<calc::OfferJob>(i))));
    ui_->OF_BackStake->setKind(MultiwayEdit::Kind::Stake);
    ui_->OF_BackOdds->setKind(MultiwayEdit::Kind::Odds);
    ui_->OF_LayOdds->setKind(MultiwayEdit::Kind::Odds);
    ui_->OF_LayCommission->setKind(MultiwayEdit::Kind::Number);
    ui_->OF_Shift->setKind(MultiwayEdit::Kind::Number);
    ui_->OF_Shift->setAlignment(Qt::AlignRight);
    const QFontMetrics fm(font());
    const int edge = 10;
    // Widths are measured from sample texts in the window's own font, so setFont has to come
    // before this; figures up to that length then do not shift the layout as they change.
    const int money = fm.horizontalAdvance(QStringLiteral("$-9999999.99")) + edge;
    for (QLineEdit* field : {ui_->OF_BackStake, ui_->OF_BackOdds, ui_->OF_LayOdds, ui_->OF_LayCommission})
        field->setMinimumWidth(money);
    ui_->OF_Shift->setFixedWidth(fm.horizontalAdvance(QStringLiteral("-100")) + edge);
    for (QLabel* figure : {ui_->OF_LayStake, ui_->OF_Liability, ui_->OF_IfBookmakerWins, ui_->OF_IfExchangeWins,
             ui_->OF_Retention})
        figure->setMinimumWidth(money);
    ui_->OF_ExpectedValue->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("$-99999.99, standard deviation $99999.99")) + edge);
    // Room for three lines is held from the start, so a message of up to three lines does not push
    // the other controls about.
    ui_->OF_Message->setMinimumHeight(fm.lineSpacing() * 3);

    connect(ui_->OF_Job, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { jobChosen(); }); });
    for (QLineEdit* field : {ui_->OF_BackStake, ui_->OF_BackOdds, ui_->OF_LayOdds, ui_->OF_LayCommission, ui_->OF_Shift})
        connect(field, &QLineEdit::textChanged, this, [this] { guarded([this] { recompute(); }); });
    ui_->OF_Shift->installEventFilter(this);
    connect(ui_->OF_Save, &QPushButton::clicked, this, [this] { guarded([this] { saveTrade(); }); });
    connect(ui_->OF_OpenMultiway, &QPushButton::clicked, this, [this] { guarded([this] { openInMultiway(); }); });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcut goes through the button, so it follows the same enabled state and the same
    // guarded handler as a click.
    connect(save, &QShortcut::activated, ui_->OF_Save, [this] {
        if (ui_->OF_Save->isEnabled())
            ui_->OF_Save->click();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // The list was filled before its signal was connected, so the first job has to be applied by
    // hand.
    guarded([this] { jobChosen(); });
}

// The child widgets are deleted by the QWidget base, after ui_ and the other members are gone. A
// signal sent by one of them on its way out would run a lambda on those dead members, so the
// connections to this window are cut first.
OffersWindow::~OffersWindow()
{
    for (QWidget* widget : findChildren<QWidget*>())
        widget->disconnect(this);
}

void OffersWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    // Read after showNormal, so a window brought back from minimised does not count as opening and
    // keeps its focus where it was.
    const bool opening = !isVisible();
    if (opening && !placed_) {
        // In the middle of the main window's screen, wholly on it.
        placed_ = true;
        // Polishing settles style and font before sizeHint is asked, since a hidden window may not
        // have been polished yet.
        ensurePolished();
        placeInMiddleOfOwnersScreen(this, sizeHint());
    }
    show();
    raise();
    activateWindow();
    if (opening)
        ui_->OF_BackStake->setFocus(Qt::OtherFocusReason);
}

// With nothing selected the index is -1, which is raised to 0 and so gives the first job.
calc::OfferJob OffersWindow::job() const { return static_cast<calc::OfferJob>(std::max(0, ui_->OF_Job->currentIndex())); }

void OffersWindow::jobChosen()
{
    const bool available = calc::offerJobAvailable(job());
    for (QWidget* control : {static_cast<QWidget*>(ui_->OF_Bets), static_cast<QWidget*>(ui_->OF_Figures),
             static_cast<QWidget*>(ui_->OF_Save), static_cast<QWidget*>(ui_->OF_OpenMultiway)})
        control->setEnabled(available);
    // Both wordings keep B as the Alt letter, so the key stays the same whichever job is chosen.
    ui_->OF_BackStakeLabel->setText(job() == calc::OfferJob::QualifyingBet ? QStringLiteral("&Back stake $")
                                                                           : QStringLiteral("Free &bet $"));
    recompute();
}

void OffersWindow::clearFigures()
{
    bet_.reset();
    answer_.reset();
    for (QLabel* figure : {ui_->OF_LayStake, ui_->OF_Liability, ui_->OF_IfBookmakerWins, ui_->OF_IfExchangeWins,
             ui_->OF_Retention, ui_->OF_ExpectedValue, ui_->OF_ShiftRange, ui_->OF_Outcome1, ui_->OF_Outcome2}) {
        figure->clear();
        setRed(figure, false);
    }
}

void OffersWindow::say(const QString& text, bool red)
{
    ui_->OF_Message->setText(text);
    setRed(ui_->OF_Message, red);
}

void OffersWindow::recompute()
{
    // Cleared before anything is read, so each early return below leaves no figures and no answer
    // from the previous texts.
    clearFigures();
    if (!calc::offerJobAvailable(job())) {
        say(QStringLiteral("Not yet available"), false);
        return;
    }
    const calc::MatchedBetTexts texts{ss(ui_->OF_BackStake->text()), ss(ui_->OF_BackOdds->text()),
        ss(ui_->OF_LayOdds->text()), ss(ui_->OF_LayCommission->text()), ss(ui_->OF_Shift->text())};
    calc::MatchedBet bet;
    std::string problem;
    // The wording decides the colour: a problem that begins with "Type" is shown plain and any
    // other in red. Rewording the reader's messages therefore changes how they look here.
    if (!calc::readMatchedBet(job(), texts, bet, problem)) {
        // What is still to type is no fault.
        say(qs(problem), !QString::fromStdString(problem).startsWith(QLatin1String("Type")));
        return;
    }
    calc::MatchedBetAnswer answer = calc::solveMatchedBet(bet);
    const calc::MatchedBetShown shown = calc::matchedBetShown(bet, answer);
    ui_->OF_LayStake->setText(qs(shown.layStake));
    ui_->OF_Liability->setText(qs(shown.liability));
    ui_->OF_IfBookmakerWins->setText(qs(shown.ifBookmakerWins));
    setRed(ui_->OF_IfBookmakerWins, shown.bookmakerRed);
    ui_->OF_IfExchangeWins->setText(qs(shown.ifExchangeWins));
    setRed(ui_->OF_IfExchangeWins, shown.exchangeRed);
    ui_->OF_Retention->setText(qs(shown.retention));
    ui_->OF_ShiftRange->setText(qs(shown.shiftRange));
    ui_->OF_ExpectedValue->setText(qs(shown.expectedValue));
    ui_->OF_Outcome1->setText(qs(shown.outcomes[0]));
    ui_->OF_Outcome2->setText(qs(shown.outcomes[1]));
    say(qs(shown.message), false);
    // Kept only once every step above has succeeded; until then the members stay empty and saving
    // is refused.
    bet_ = bet;
    answer_ = std::move(answer);
}

// Text that cannot be read counts as 0, so Up on it gives 1. At the ends the value stays put: 99
// goes to 100, and a further Up writes 100 again, which sends no textChanged and so no new
// computation. Otherwise setText itself brings recompute about through that signal.
void OffersWindow::nudgeShift(int by)
{
    int shift = 0;
    std::string problem;
    if (!calc::readLayShiftText(ss(ui_->OF_Shift->text()), shift, problem))
        shift = 0;
    ui_->OF_Shift->setText(QString::number(std::clamp(shift + by, -100, 100)));
    ui_->OF_Shift->selectAll();
}

bool OffersWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->OF_Shift && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys on the number pad carry the keypad modifier; it is masked out so that they
        // step too. With Ctrl, Shift or Alt held the key goes on to the field as usual.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        // The shift steps as a spin box does.
        if (modifiers == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            const int by = key->key() == Qt::Key_Up ? 1 : -1;
            guarded([this, by] { nudgeShift(by); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The back row comes first and the lay second, an order tradeText relies on. Odds and commission
// are the fields' own text, while the stakes come from the solved bet; they belong together
// because every edit of a field recomputes. Without an answer the list is empty.
QList<calc::MarketRowTexts> OffersWindow::marketRows() const
{
    QList<calc::MarketRowTexts> rows;
    if (!bet_ || !answer_)
        return rows;
    calc::MarketRowTexts back;
    back.description = ss(kBackRow);
    back.on = ss(kSelection);
    back.odds = ss(ui_->OF_BackOdds->text().trimmed());
    // Cents are divided as an exact fraction and written with two decimals, so 5000 becomes 50.00.
    back.stake = calc::formatExactFixed(calc::Exact(bet_->backStakeCents) / 100, 2);
    back.fixed = bet_->job == calc::OfferJob::QualifyingBet;
    back.freeBet = bet_->job == calc::OfferJob::FreeBetNotReturned;
    back.freeReturned = bet_->job == calc::OfferJob::FreeBetReturned;
    calc::MarketRowTexts lay;
    lay.description = ss(kLayRow);
    lay.on = ss(kSelection);
    lay.odds = ss(ui_->OF_LayOdds->text().trimmed());
    lay.commission = ss(ui_->OF_LayCommission->text().trimmed());
    lay.lay = true;
    // The job's own lay stake, kept: the multi-way window shows this very
    // market rather than splitting it its own way.
    lay.fixed = true;
    lay.stake = calc::formatExactFixed(calc::Exact(answer_->shift.stakeCents) / 100, 2);
    rows << back << lay;
    return rows;
}

void OffersWindow::openInMultiway()
{
    if (!answer_) {
        say(QStringLiteral("Type the fields of the job before opening it in the multi-way window."), true);
        return;
    }
    // The money the trade needs, in whole dollars up: the multi-way window
    // refuses lays whose liability the investment does not cover.
    const calc::Exact& money = answer_->figures.money;
    mpz_class dollars;
    // Money is a fraction of cents, so its denominator times 100 gives dollars, and the division
    // rounds up. For 12345/2 cents that is 12345 / 200 = 61.725, giving 62; exactly 6000 cents
    // stays 60.
    mpz_cdiv_q(dollars.get_mpz_t(), money.get_num_mpz_t(), mpz_class(money.get_den() * 100).get_mpz_t());
    openMultiway_(marketRows(), QString::fromStdString(dollars.get_str()));
}

// Needs bet_ and answer_ to be set, as it reads both without asking; saveTrade checks before
// calling. The market reading is put together by hand from the solved answer, not read again from
// the fields, so the log holds the figures the window shows.
QString OffersWindow::tradeText() const
{
    const QList<calc::MarketRowTexts> rows = marketRows();
    calc::MarketFormTexts texts;
    for (const calc::MarketRowTexts& row : rows)
        texts.rows.push_back(row);
    const calc::MarketForm form(texts);
    calc::MarketReading reading;
    reading.market = answer_->market;
    // Both rows hang on the same outcome: when the selection wins, the back wins and the lay
    // loses.
    reading.outcomes.outcomeOfRow = {calc::kSelectionWins, calc::kSelectionWins};
    for (const std::string& name : calc::matchedBetOutcomeNames())
        reading.outcomes.names.push_back(name);
    reading.outcomes.anythingElse = true;
    reading.hasLay = true;
    const calc::FiguresShown shown = form.figuresShown(reading, answer_->figures);
    std::vector<OutcomeTexts> outcomes;
    for (int i = 0; i < rows.size(); ++i) {
        const calc::MarketRowTexts& row = rows[i];
        const calc::RowShown& figures = shown.rows[static_cast<size_t>(i)];
        OutcomeTexts o;
        o.description = qs(row.description);
        o.on = qs(row.on);
        const calc::RowOdds odds = calc::readRowOdds(row.odds, calc::OddsFormat::Auto);
        o.odds = qs(odds.reading.decimalText);
        // The typed odds are added only where their text differs from the decimal form, so the
        // same price is not written twice.
        if (qs(row.odds) != o.odds)
            o.typed = qs(row.odds);
        o.stake = i == 0 ? qs(calc::formatCents(bet_->backStakeCents)) : ui_->OF_LayStake->text();
        o.liability = qs(figures.liability);
        o.ret = qs(figures.ret);
        o.profit = qs(figures.profit);
        o.percent = qs(figures.percent);
        o.commission = qs(row.commission);
        o.lay = row.lay;
        // marketRows marks the lay as fixed only to hold its stake in the multi-way window; here
        // that mark is dropped, which leaves a qualifying bet's back row as the one that can be
        // called fixed.
        o.fixed = row.fixed && !row.lay;
        o.freeBet = row.freeBet;
        o.freeReturned = row.freeReturned;
        outcomes.push_back(o);
    }
    TradeTotals totals;
    totals.total = qs(shown.total);
    totals.guaranteed = qs(shown.guaranteed);
    totals.guaranteedPercent = qs(shown.guaranteedPercent);
    totals.outcomeProfits << ui_->OF_Outcome1->text() << ui_->OF_Outcome2->text();
    totals.layShift = bet_->layShift;
    const QString offer = QStringLiteral("- Offer: ") + qs(calc::offerJobName(bet_->job));
    const QString figures = QStringLiteral("Retention: ") + ui_->OF_Retention->text() + QStringLiteral(" - Expected value: ")
        + ui_->OF_ExpectedValue->text();
    return multiwayTradeText(outcomes, totals) + QLatin1String("\r\n") + figures + QLatin1String("\r\n") + offer;
}

void OffersWindow::saveTrade()
{
    if (!answer_) {
        say(QStringLiteral("Type the fields of the job before saving the trade."), true);
        return;
    }
    bool saved = false;
    // Caught here and not left to guarded, which would wipe the figures: after a failed save the
    // error is told in a box and the answer stays, ready for another try. A fault in tradeText
    // takes the same way.
    try {
        saved = saveLogEntry_(QString(), tradeText());
    } catch (const std::exception& error) {
        desktop_.showError(errorBoxText(QString::fromStdString(error.what())));
        return;
    }
    if (saved)
        say(QStringLiteral("Saved to the trade log and the history."), false);
    else
        recompute(); // cancelled, or told in a box: the figures' own message

}
