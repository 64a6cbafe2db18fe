// The fields copied into calc's market form, and what it reads them as.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "form_texts.h"
#include "market/field_text.h"
#include "market/market_form.h"
#include "multiway_currency.h"
#include "multiway_edit.h"
#include "multiway_texts.h"

// Takes the fields as raw text, with nothing judged here; calc does the reading. Just the first
// rowCount_ rows go in, so what stands in a row out of use has no say.
calc::MarketFormTexts MultiwayWindow::formTexts() const
{
    calc::MarketFormTexts texts;
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        calc::MarketRowTexts r;
        r.description = ss(row.text->text());
        r.on = ss(row.on->text());
        r.odds = ss(row.odds->text());
        r.commission = ss(row.comm->text());
        r.currency = ss(row.currency->text());
        r.rate = ss(row.rate->text());
        r.step = ss(row.step->text());
        r.maximum = ss(row.max->text());
        r.minimum = ss(row.min->text());
        r.stake = ss(row.stake->text());
        r.lay = row.lay->isChecked();
        r.fixed = row.fixed->isChecked();
        r.freeBet = row.freeBet->isChecked();
        r.freeReturned = row.freeReturned->isChecked();
        r.roundNearest = row.nearest->isChecked();
        texts.rows.push_back(std::move(r));
    }
    texts.oddsFormat = oddsFormat();
    texts.allOutcomes = ui_->MW_AllOutcomes->isChecked();
    texts.paidRounding = ui_->MW_PaidRounding->isChecked();
    texts.baseCurrency = ss(ui_->MW_BaseCurrency->text());
    // Every tick is passed on, including those showOutcomeNames has hidden, so position k in the
    // list stays outcome k.
    for (const QCheckBox* cover : covers_)
        texts.coverTicks.push_back(cover->isChecked());
    texts.investment = ss(ui_->MW_Investment->text());
    texts.step = ss(stepText());
    texts.target = ss(ui_->MW_Target->text());
    texts.layShift = ss(ui_->MW_LayShift->text());
    return texts;
}

// Builds the form from the fields, or hands back the one kept while a FormPass is alive. Within a
// pass the fields must not be changed and then read again, as the kept form still holds the
// earlier texts. The shared pointer keeps a form usable for its caller after the pass has dropped
// it.
std::shared_ptr<const calc::MarketForm> MultiwayWindow::marketForm() const
{
    if (formPasses_ > 0 && form_)
        return form_;
    // The odds each row read last, where they are of its text as it stands.
    std::vector<calc::RowOdds> odds;
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        // All or nothing: if the second of three rows was edited since readOdds last ran, the
        // first row's odds are thrown away too and an empty list is passed, so no stale price can
        // slip in.
        if (row.readText.isNull() || row.readText != row.odds->text() || row.readFormat != static_cast<int>(oddsFormat())) {
            odds.clear();
            break;
        }
        odds.push_back(row.read);
    }
    auto form = std::make_shared<const calc::MarketForm>(formTexts(), std::move(odds));
    if (formPasses_ > 0)
        form_ = form;
    return form;
}

// Passes may nest. They are counted, and the form is built on the first call to marketForm, not
// here.
MultiwayWindow::FormPass::FormPass(const MultiwayWindow& window) : window_(window)
{
    ++window_.formPasses_;
}

MultiwayWindow::FormPass::~FormPass()
{
    // Only the outermost pass drops the form, so an inner one ending early does not cost the outer
    // one its copy.
    if (--window_.formPasses_ == 0)
        window_.form_.reset();
}

calc::OutcomeNames MultiwayWindow::outcomeNames() const { return marketForm()->outcomeNames(); }

QStringList MultiwayWindow::lineTexts() const
{
    QStringList texts;
    for (const std::string& text : marketForm()->lineTexts())
        texts << qs(text);
    return texts;
}

calc::OddsFormat MultiwayWindow::oddsFormat() const
{
    // A combo box with nothing chosen has index -1, which becomes 0, so the cast stays within 0 to
    // 7.
    return static_cast<calc::OddsFormat>(std::clamp(ui_->MW_OddsFormat->currentIndex(), 0, 7));
}

// Reads a row's odds once for each text and format, and leaves the result in row.read, where
// marketForm picks it up. A change of format alone also causes a new reading.
void MultiwayWindow::readOdds(Row& row)
{
    const QString text = row.odds->text();
    const calc::OddsFormat format = oddsFormat();
    if (text == row.readText && !row.readText.isNull() && row.readFormat == static_cast<int>(format))
        return;
    // A null readText means the row was never read, so an empty field is stored as empty but not
    // null. Otherwise it would be read again on each call, and marketForm would reject the odds of
    // all rows.
    row.readText = text.isNull() ? QStringLiteral("") : text;
    row.readFormat = static_cast<int>(format);
    row.read = calc::readRowOdds(ss(text), format);
    row.decimal->setText(row.read.reading.decimalText.empty() ? kNoValue : qs(row.read.reading.decimalText));
    // Kept in the row as well as in the tooltip, because showFigures restores the tooltip from it.
    row.hint = qs(calc::priceHint(row.read));
    row.decimal->setToolTip(row.hint);
}

bool MultiwayWindow::readMarket(MarketReading& reading, bool withStakes, QString& problem) const
{
    std::string said;
    const bool read = marketForm()->readMarket(reading, withStakes, said);
    // Set whether or not the reading succeeded, so the caller's earlier text is always replaced.
    problem = qs(said);
    return read;
}

bool MultiwayWindow::readInvestment(calc::Exact& investmentCents, QString& problem) const
{
    std::string said;
    const bool read = marketForm()->readInvestment(investmentCents, said);
    problem = qs(said);
    return read;
}

// The box's text can carry a "$" or blanks, which are stripped here before the form sees it.
QString MultiwayWindow::stepText() const { return MultiwayEdit::bareAmount(ui_->MW_StepBox->currentText()); }

bool MultiwayWindow::readLayShift(int& shift, QString& problem) const
{
    std::string said;
    const bool read = marketForm()->readLayShift(shift, said);
    problem = qs(said);
    return read;
}

QString MultiwayWindow::sharedOutcomesText(const MarketReading& reading) const
{
    return qs(marketForm()->sharedOutcomesText(reading));
}

bool MultiwayWindow::layMoneyFits(const calc::Market& market, const calc::Exact& money, QString& problem) const
{
    std::string said;
    if (marketForm()->layMoneyFits(market, money, said))
        return true;
    // Reached only when the money does not fit; on success the caller's problem text is left
    // untouched.
    problem = qs(said);
    return false;
}

QString MultiwayWindow::shiftLayStake(calc::Market& market, int shift, int& applied) const
{
    return qs(marketForm()->shiftLayStake(market, shift, applied));
}

QString MultiwayWindow::middleText(const MarketReading& reading, const calc::MarketFigures& figures) const
{
    return qs(marketForm()->middleText(reading, figures));
}

// Depends on linesShown_ as showOutcomeNames last set it, not on the line texts as they stand now.
QString MultiwayWindow::outcomeTitle(const calc::OutcomeNames& outcomes, int outcome) const
{
    return qs(calc::outcomeTitle(outcomes, outcome, !linesShown_.isEmpty()));
}

bool MultiwayWindow::readStepCents(int64_t& cents, QString& problem) const
{
    std::string said;
    const bool read = marketForm()->readStepCents(cents, said);
    problem = qs(said);
    return read;
}

bool MultiwayWindow::readTarget(std::optional<calc::Exact>& targetCents, QString& problem) const
{
    std::string said;
    const bool read = marketForm()->readTarget(targetCents, said);
    problem = qs(said);
    return read;
}

// Read from the field on each call, so amounts written after an edit carry the new sign.
QString MultiwayWindow::baseSign() const { return currencySign(ui_->MW_BaseCurrency->text()); }

// Both the row's currency and the base currency go in, and index must be that of an existing row,
// as it is not checked.
QString MultiwayWindow::rowSign(int index) const
{
    return qs(calc::rowCurrencySign(
        ss(rows_[static_cast<size_t>(index)].currency->text()), ss(ui_->MW_BaseCurrency->text())));
}

QString MultiwayWindow::baseMoney(const calc::Exact& cents) const { return moneyWithSign(cents, baseSign()); }

QString MultiwayWindow::rowMoney(int index, const calc::Exact& cents) const
{
    return moneyWithSign(cents, rowSign(index));
}
