#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>

#include "app_look.h"
#include "calc_error.h"
#include "desktop.h"
#include "form_texts.h"
#include "multiway_best.h"
#include "multiway_edit.h"
#include "multiway_trade_text.h"
#include "odds.h"
#include "profile_file.h"
#include "stakes.h"
#include "text_format.h"
#include "whole_amounts.h"
#include "number_keys.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

void setRed(QLabel* label, bool red)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? QColor(255, 0, 0) : QPalette().color(QPalette::WindowText));
    label->setPalette(palette);
}

double readNumber(const QString& text) { return calc::parseFloat(text.toStdString()); }
// The amount a text stands for exactly; the text is one readNumber reads.
calc::Exact exactNumber(const QString& text) { return calc::exactDecimal(text.toStdString()); }

// The largest stake or investment the fields take, in dollars.
const calc::Exact kMostDollars(1'000'000'000);

// The odds filter of the main window's odds lines, and the clipboard keys.
void filterOddsKey(const FilterEdit* field, QChar& key)
{
    if (!isClipboardControl(key))
        judgeOddsKey(*field, key);
}

// Digits and one point up to a length; a "$" in front where money allows.
void filterAmountKey(const FilterEdit* field, QChar& key, int longest, bool dollar)
{
    if (key == QChar(8) || isClipboardControl(key))
        return;
    const QString text = field->text();
    const char16_t c = key.unicode();
    if (dollar && c == u'$' && field->caretPosition() == 0 && !text.contains(QLatin1Char('$')))
        return;
    judgeAmountKey(text, key, longest);
}

QString withoutDollars(QString text) { return text.remove(QLatin1Char('$')).trimmed(); }

} // namespace

template <class Handler>
void MultiwayWindow::guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        clearResults();
        showMessage(QString::fromStdString(error.what()) + QLatin1Char('.'), true);
    }
}

MultiwayWindow::MultiwayWindow(Desktop& desktop, const QString& settingsPath, SaveLogEntry saveLogEntry, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::MultiwayWindow>()), desktop_(desktop),
      settingsPath_(settingsPath), saveLogEntry_(std::move(saveLogEntry))
{
    ui_->setupUi(this);
    // The scalable face of the main window's fields; the classic bitmap
    // face does not scale.
    setFont(brelkinFont(QStringLiteral("small")));
    putContentInScrollArea();
    auto* step = new MultiwayEdit;
    step->setObjectName(QStringLiteral("MW_Step"));
    step->setKind(MultiwayEdit::Kind::Number);
    step->setAccessibleName(QStringLiteral("Whole-amount step"));
    ui_->MW_StepBox->setLineEdit(step);
    ui_->MW_StepBox->setCurrentIndex(0);
    ui_->MW_Investment->setKind(MultiwayEdit::Kind::Number);
    buildRows();
    wireEvents();
    wireKeyboardPaths();
    if (!settingsPath_.isEmpty())
        loadSettings(storage::ProfileFile(settingsPath_));
    updateRowButtons();
    guarded([this] { recompute(true); });
    fitToScreen();
}

MultiwayWindow::~MultiwayWindow()
{
    // The fields go one by one; none may raise a handler that reads the
    // others (the step box reports its text when its field goes).
    for (QWidget* widget : findChildren<QWidget*>())
        widget->disconnect(this);
}

void MultiwayWindow::buildRows()
{
    const QFontMetrics fm(font());
    const int edge = 10;
    const int textWidth = fm.horizontalAdvance(QStringLiteral("Outcome 12 xxxx")) + edge;
    const int oddsWidth = fm.horizontalAdvance(QStringLiteral("-99999/")) + edge;
    const int decimalWidth = fm.horizontalAdvance(QStringLiteral("999.9999")) + edge;
    const int commWidth = fm.horizontalAdvance(QStringLiteral("99.99")) + edge;
    const int moneyWidth = fm.horizontalAdvance(QStringLiteral("$-9999999.99")) + edge;
    const int percentWidth = fm.horizontalAdvance(QStringLiteral("-9999.99%")) + edge;
    ui_->MW_Arbs->setFixedWidth(decimalWidth);
    ui_->MW_Total->setFixedWidth(moneyWidth);
    ui_->MW_Guaranteed->setFixedWidth(moneyWidth);
    ui_->MW_GuaranteedPercent->setFixedWidth(percentWidth);
    ui_->MW_Investment->setFixedWidth(moneyWidth);
    ui_->MW_StepBox->setFixedWidth(oddsWidth + fm.horizontalAdvance(QStringLiteral("99")));

    auto panel = [&](const QString& name, const QString& hint, int width) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setToolTip(hint);
        label->setAccessibleName(hint);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(width);
        return label;
    };
    auto edit = [&](const QString& name, const QString& hint, int width, MultiwayEdit::Kind kind) {
        auto* field = new MultiwayEdit(this);
        field->setObjectName(name);
        field->setToolTip(hint);
        field->setAccessibleName(hint);
        field->setFixedWidth(width);
        field->setKind(kind);
        return field;
    };
    for (int i = 0; i < kMaxRows; ++i) {
        const QString n = QString::number(i + 1);
        const QString of = QStringLiteral(" of outcome ") + n;
        Row row{};
        row.number = new QLabel(n + QLatin1Char('.'), this);
        row.text = edit(QStringLiteral("MW_Text") + n, QStringLiteral("Description") + of, textWidth, MultiwayEdit::Kind::Text);
        row.text->setMaxLength(kLongestDescription);
        row.odds = edit(QStringLiteral("MW_Odds") + n, QStringLiteral("Odds") + of + QStringLiteral(", eg. 1.23 or -100 or 1/2"),
            oddsWidth, MultiwayEdit::Kind::Odds);
        row.decimal = panel(QStringLiteral("MW_Decimal") + n, QStringLiteral("Decimal odds"), decimalWidth);
        row.comm = edit(QStringLiteral("MW_Comm") + n, QStringLiteral("% commission") + of, commWidth, MultiwayEdit::Kind::Number);
        row.fixed = new QCheckBox(this);
        row.fixed->setObjectName(QStringLiteral("MW_Fixed") + n);
        row.fixed->setToolTip(QStringLiteral("Keep the stake") + of + QStringLiteral(" as typed"));
        row.fixed->setAccessibleName(row.fixed->toolTip());
        row.freeBet = new QCheckBox(this);
        row.freeBet->setObjectName(QStringLiteral("MW_Free") + n);
        row.freeBet->setToolTip(QStringLiteral("The stake") + of + QStringLiteral(" is a free bet: kept, not money staked"));
        row.freeBet->setAccessibleName(row.freeBet->toolTip());
        row.stake = edit(QStringLiteral("MW_Stake") + n, QStringLiteral("Stake") + of, moneyWidth, MultiwayEdit::Kind::Stake);
        row.ret = panel(QStringLiteral("MW_Return") + n, QStringLiteral("Return if outcome ") + n + QStringLiteral(" wins"), moneyWidth);
        row.profit = panel(QStringLiteral("MW_Profit") + n, QStringLiteral("Profit if outcome ") + n + QStringLiteral(" wins"), moneyWidth);
        row.percent = panel(QStringLiteral("MW_ProfitPercent") + n,
            QStringLiteral("Profit if outcome ") + n + QStringLiteral(" wins, as a percentage of the total"), percentWidth);
        row.decimal->setText(kNoValue);
        row.text->setText(QStringLiteral("Outcome ") + n);
        QWidget* cells[] = {row.number, row.text, row.odds, row.decimal, row.comm, row.fixed, row.freeBet, row.stake,
            row.ret, row.profit, row.percent};
        for (int column = 0; column < 11; ++column)
            ui_->MW_Rows->addWidget(cells[column], i + 1, column,
                column == 5 || column == 6 ? Qt::AlignCenter : Qt::Alignment());
        rows_.push_back(row);
        setRowVisible(rows_.back(), i < rowCount_);
    }

    // Row by row, then the inputs and the commands.
    QList<QWidget*> order;
    for (const Row& row : rows_)
        order << row.text << row.odds << row.comm << row.fixed << row.freeBet << row.stake;
    order << ui_->MW_Investment << ui_->MW_StepBox << ui_->MW_AddRow << ui_->MW_RemoveRow << ui_->MW_Split
          << ui_->MW_Best << ui_->MW_Copy << ui_->MW_Save;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MultiwayWindow::updateRowButtons()
{
    ui_->MW_AddRow->setEnabled(rowCount_ < kMaxRows);
    ui_->MW_RemoveRow->setEnabled(rowCount_ > kMinRows);
}

void MultiwayWindow::setRowVisible(Row& row, bool visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{row.number, row.text, row.odds, row.decimal, row.comm, row.fixed,
             row.freeBet, row.stake, row.ret, row.profit, row.percent}) {
        w->setVisible(visible);
        // A row that is not there cannot be typed into, also by a script.
        w->setEnabled(visible);
    }
}

void MultiwayWindow::clearRow(int index)
{
    Row& row = rows_[static_cast<size_t>(index)];
    row.text->setText(QStringLiteral("Outcome ") + QString::number(index + 1));
    row.odds->clear();
    row.comm->clear();
    row.fixed->setChecked(false);
    row.freeBet->setChecked(false);
    row.stake->clear();
}

void MultiwayWindow::wireEvents()
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.odds->setKeyFilter([field = row.odds](QChar& key) { filterOddsKey(field, key); });
        row.comm->setKeyFilter([field = row.comm](QChar& key) { filterAmountKey(field, key, 5, false); });
        row.stake->setKeyFilter([field = row.stake](QChar& key) { filterAmountKey(field, key, 11, true); });
        for (MultiwayEdit* field : {row.odds, row.comm})
            connect(field, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
        for (QCheckBox* box : {row.fixed, row.freeBet})
            connect(box, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
        connect(row.stake, &QLineEdit::textEdited, this, [this, i] { guarded([this, i] { stakeEdited(static_cast<int>(i)); }); });
        connect(row.text, &QLineEdit::textEdited, this, [this] { note_.clear(); });
    }
    for (FilterEdit* field : findChildren<FilterEdit*>())
        connect(field, &FilterEdit::clicked, field, [field] { field->selectAll(); });
    auto* investment = ui_->MW_Investment;
    investment->setKeyFilter([investment](QChar& key) { filterAmountKey(investment, key, 10, false); });
    connect(investment, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    auto* step = static_cast<MultiwayEdit*>(ui_->MW_StepBox->lineEdit());
    step->setKeyFilter([step](QChar& key) { filterAmountKey(step, key, 7, false); });
    connect(step, &QLineEdit::textEdited, this, [this] { note_.clear(); guarded([this] { recompute(false); }); });
    connect(ui_->MW_StepBox, &QComboBox::textActivated, this, [this] { note_.clear(); guarded([this] { recompute(false); }); });

    connect(ui_->MW_AddRow, &QPushButton::clicked, this, [this] { guarded([this] { addRow(); }); });
    connect(ui_->MW_RemoveRow, &QPushButton::clicked, this, [this] { guarded([this] { removeRow(); }); });
    connect(ui_->MW_Split, &QPushButton::clicked, this, [this] { guarded([this] { splitStakes(); }); });
    connect(ui_->MW_Best, &QPushButton::clicked, this, [this] { guarded([this] { findBestWholeStakes(); }); });
    connect(ui_->MW_Copy, &QPushButton::clicked, this, [this] { guarded([this] { copyStakes(); }); });
    connect(ui_->MW_Save, &QPushButton::clicked, this, [this] { guarded([this] { saveTrade(); }); });

    const QKeySequence adds[] = {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    for (const QKeySequence& keys : adds)
        connect(new QShortcut(keys, this), &QShortcut::activated, ui_->MW_AddRow, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this), &QShortcut::activated, ui_->MW_RemoveRow,
        &QPushButton::click);
}

void MultiwayWindow::addRow()
{
    if (rowCount_ >= kMaxRows)
        return;
    clearRow(rowCount_);
    setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
    ++rowCount_;
    updateRowButtons();
    rows_[static_cast<size_t>(rowCount_ - 1)].odds->setFocus(Qt::OtherFocusReason);
    marketEdited();
}

void MultiwayWindow::takeMarket(const QList<RowTexts>& rows, const QString& investment)
{
    const int wanted = std::clamp(static_cast<int>(rows.size()), kMinRows, kMaxRows);
    while (rowCount_ > wanted) {
        --rowCount_;
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], false);
    }
    while (rowCount_ < wanted) {
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
        ++rowCount_;
    }
    for (int i = 0; i < rowCount_; ++i) {
        clearRow(i);
        if (i >= rows.size())
            continue;
        Row& row = rows_[static_cast<size_t>(i)];
        const RowTexts& texts = rows[i];
        row.text->setText(asOneLine(texts.description.left(row.text->maxLength())));
        row.odds->setText(texts.odds);
        row.comm->setText(texts.commission);
    }
    ui_->MW_Investment->setText(investment);
    updateRowButtons();
    guarded([this] { marketEdited(); });
}

void MultiwayWindow::removeRow()
{
    if (rowCount_ <= kMinRows)
        return;
    --rowCount_;
    setRowVisible(rows_[static_cast<size_t>(rowCount_)], false);
    updateRowButtons();
    marketEdited();
}

void MultiwayWindow::marketEdited()
{
    note_.clear();
    recompute(true);
}

void MultiwayWindow::stakeEdited(int index)
{
    note_.clear();
    const Row& row = rows_[static_cast<size_t>(index)];
    // A kept stake sets the others; a stake typed over a split is only
    // evaluated, and stays until the next change splits again.
    recompute(row.fixed->isChecked() || row.freeBet->isChecked());
}

void MultiwayWindow::splitStakes()
{
    note_.clear();
    recompute(true);
}

void MultiwayWindow::readOdds(Row& row)
{
    const QString text = row.odds->text();
    if (text == row.readText && !row.readText.isNull())
        return;
    row.readText = text.isNull() ? QStringLiteral("") : text;
    row.readError.clear();
    row.reading = calc::OddsReading();
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    try {
        if (control)
            row.readError = QStringLiteral("the text holds control characters, which no price has");
        else
            row.reading = calc::readOddsText(text.toStdString());
    } catch (const calc::CalcError& error) {
        row.readError = QString::fromStdString(error.what());
    }
    row.decimal->setText(qs(row.reading.decimalText));
    if (row.reading.hasValue) {
        // The lay odds of the price itself, not of its label.
        const calc::Exact price = calc::exactOddsPrice(text.toStdString());
        const calc::Exact lay = price == 0 || price == 1 ? calc::Exact(0) : calc::Exact(price / (price - 1));
        row.decimal->setToolTip(QStringLiteral("USA ") + qs(row.reading.americanText) + QStringLiteral(", British ")
            + qs(row.reading.fractionalText) + QStringLiteral(", Lay=") + qs(calc::formatExactFixed(lay, 4)));
    } else
        row.decimal->setToolTip(QStringLiteral("Decimal odds"));
}

bool MultiwayWindow::readMarket(std::vector<calc::MarketRow>& market, bool withStakes, QString& problem) const
{
    market.clear();
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        const QString n = QString::number(i + 1);
        if (!row.readError.isEmpty()) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" odds: ") + row.readError + QLatin1Char('.');
            return false;
        }
        if (!row.reading.hasValue) {
            problem = QStringLiteral("Type the odds of row ") + n + QLatin1Char('.');
            return false;
        }
        calc::MarketRow m;
        // The price the bookmaker pays; the row shows its label.
        m.odds = calc::exactOddsPrice(row.readText.toStdString());
        m.fixed = row.fixed->isChecked();
        m.freeBet = row.freeBet->isChecked();
        const QString comm = row.comm->text().trimmed();
        if (!comm.isEmpty()) {
            try {
                readNumber(comm);
                m.commPercent = exactNumber(comm);
            } catch (const calc::CalcError& error) {
                problem = QStringLiteral("Row ") + n + QStringLiteral(" commission: ") + QString::fromStdString(error.what())
                    + QLatin1Char('.');
                return false;
            }
            if (!(m.commPercent >= 0 && m.commPercent < 100)) {
                problem = QStringLiteral("Row ") + n + QStringLiteral(" commission must be from 0 to below 100 %.");
                return false;
            }
        }
        if (m.odds > 1'000'000) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(": odds above 1000000 are not taken.");
            return false;
        }
        if (!(calc::adjustedOdds(m) > 1)) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(": the odds after commission must be above 1.");
            return false;
        }
        const QString stake = withoutDollars(row.stake->text());
        if (m.kept() || withStakes) {
            if (stake.isEmpty()) {
                problem = m.freeBet ? QStringLiteral("Row ") + n + QStringLiteral(" is a free bet: type its amount.")
                    : m.fixed       ? QStringLiteral("Row ") + n + QStringLiteral(" is fixed: type its stake.")
                                    : QStringLiteral("Type the stake of row ") + n + QLatin1Char('.');
                return false;
            }
            calc::Exact amount;
            try {
                readNumber(stake);
                amount = exactNumber(stake);
            } catch (const calc::CalcError& error) {
                problem = QStringLiteral("Row ") + n + QStringLiteral(" stake: ") + QString::fromStdString(error.what())
                    + QLatin1Char('.');
                return false;
            }
            if (!(amount >= 0 && amount <= kMostDollars)) {
                problem = QStringLiteral("Row ") + n + QStringLiteral(" stake must be an amount from 0 to $1000000000.");
                return false;
            }
            // What the bettor places: whole cents.
            m.stakeCents = calc::roundToCents(amount);
        }
        market.push_back(m);
    }
    return true;
}

bool MultiwayWindow::readInvestment(double& investment, QString& problem) const
{
    const QString text = withoutDollars(ui_->MW_Investment->text());
    if (text.isEmpty()) {
        problem = QStringLiteral("Type the investment.");
        return false;
    }
    try {
        investment = readNumber(text);
    } catch (const calc::CalcError& error) {
        problem = QStringLiteral("Investment: ") + QString::fromStdString(error.what()) + QLatin1Char('.');
        return false;
    }
    if (!(investment >= 0 && exactNumber(text) <= kMostDollars)) {
        problem = QStringLiteral("The investment must be an amount from 0 to $1000000000.");
        return false;
    }
    return true;
}

QString MultiwayWindow::stepText() const { return withoutDollars(ui_->MW_StepBox->currentText()); }

bool MultiwayWindow::readStepCents(int64_t& cents, QString& problem) const
{
    // An amount in whole cents: digits, then at most two decimals.
    const QString text = stepText();
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + 1);
    bool ok = !text.isEmpty() && text != QLatin1String(".") && whole.size() <= 7 && fraction.size() <= 2;
    for (const QChar c : whole + fraction)
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    while (fraction.size() < 2)
        fraction += QLatin1Char('0');
    cents = ok ? (whole.isEmpty() ? 0 : whole.toLongLong()) * 100 + fraction.toLongLong() : 0;
    if (cents <= 0) {
        problem = QStringLiteral("Step: type an amount from 0.01 to 9999999.99, with at most two decimals, such as 1, "
                                 "5 or 10.");
        return false;
    }
    return true;
}

void MultiwayWindow::clearResults()
{
    for (Row& row : rows_) {
        row.ret->clear();
        row.profit->clear();
        row.percent->clear();
        setRed(row.profit, false);
        setRed(row.percent, false);
    }
    ui_->MW_Total->clear();
    ui_->MW_Guaranteed->clear();
    ui_->MW_GuaranteedPercent->clear();
    setRed(ui_->MW_Guaranteed, false);
    setRed(ui_->MW_GuaranteedPercent, false);
}

void MultiwayWindow::showMessage(const QString& text, bool problem)
{
    // A note of the settings loader stays in front of what the fields lack.
    QString shown = note_.isEmpty() || text == note_ ? text : note_ + QLatin1Char(' ') + text;
    // A pasted megabyte or a control character quoted in a message would
    // bury the line or break it.
    for (QChar& c : shown)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    constexpr qsizetype kLongest = 240;
    if (shown.size() > kLongest)
        shown = shown.left(kLongest - 40) + QStringLiteral(" \u2026 ") + shown.right(40);
    ui_->MW_Message->setText(shown);
    setRed(ui_->MW_Message, problem);
}

void MultiwayWindow::recompute(bool split)
{
    for (int i = 0; i < rowCount_; ++i)
        readOdds(rows_[static_cast<size_t>(i)]);
    for (int i = rowCount_; i < kMaxRows; ++i) {
        Row& row = rows_[static_cast<size_t>(i)];
        row.ret->clear();
        row.profit->clear();
        row.percent->clear();
    }
    std::vector<calc::MarketRow> market;
    QString problem;
    if (!readMarket(market, false, problem)) {
        clearResults();
        ui_->MW_Arbs->clear();
        showMessage(problem, !problem.startsWith(QLatin1String("Type")));
        return;
    }
    const calc::Exact arbs = calc::marketArbPercent(market);
    ui_->MW_Arbs->setText(qs(calc::formatExactPercent(arbs)));

    if (split) {
        const bool anyKept = std::any_of(market.begin(), market.end(), [](const calc::MarketRow& r) { return r.kept(); });
        double investment = 0;
        if (!anyKept && !readInvestment(investment, problem)) {
            clearResults();
            showMessage(problem, !problem.startsWith(QLatin1String("Type")));
            return;
        }
        const calc::Exact investmentCents =
            anyKept ? calc::Exact(0) : calc::Exact(exactNumber(withoutDollars(ui_->MW_Investment->text())) * 100);
        const std::vector<int64_t> stakes = calc::splitMarket(market, investmentCents);
        for (size_t i = 0; i < market.size(); ++i)
            if (!market[i].kept())
                rows_[i].stake->setText(qs(calc::formatCents(stakes[i])));
    }

    if (!readMarket(market, true, problem)) {
        clearResults();
        showMessage(problem, !problem.startsWith(QLatin1String("Type")));
        return;
    }
    const calc::MarketResult result = calc::evaluateMarket(market);
    // Nothing staked (free bets only): the percentages have no base.
    const bool hasBase = result.total > 0;
    auto percentOfTotal = [&](const calc::Exact& profit) {
        return hasBase ? qs(calc::formatExactPercent(profit * 100 / result.total)) : QString();
    };
    for (size_t i = 0; i < market.size(); ++i) {
        Row& row = rows_[i];
        const calc::Exact profit = result.returns[i] - result.total;
        row.ret->setText(qs(calc::formatExactMoney(result.returns[i])));
        row.profit->setText(qs(calc::formatExactMoney(profit)));
        setRed(row.profit, profit < 0);
        row.percent->setText(percentOfTotal(profit));
        setRed(row.percent, hasBase && profit < 0);
    }
    ui_->MW_Total->setText(qs(calc::formatCents(result.total)));
    ui_->MW_Guaranteed->setText(qs(calc::formatExactMoney(result.guaranteed)));
    setRed(ui_->MW_Guaranteed, result.guaranteed < 0);
    ui_->MW_GuaranteedPercent->setText(percentOfTotal(result.guaranteed));
    setRed(ui_->MW_GuaranteedPercent, hasBase && result.guaranteed < 0);

    const bool anyFree = std::any_of(market.begin(), market.end(), [](const calc::MarketRow& r) { return r.freeBet; });
    if (!note_.isEmpty())
        showMessage(note_, noteIsProblem_);
    else if (arbs >= 100 && !anyFree)
        showMessage(QStringLiteral("No arbitrage: the odds after commission add up to ") + qs(calc::formatExactPercent(arbs))
                + QStringLiteral(", so every split loses."),
            true);
    else if (result.guaranteed < 0)
        showMessage(QStringLiteral("These stakes make a loss if some outcome wins."), true);
    else
        showMessage(QString(), false);
}

QString MultiwayWindow::wholeStakeText(int64_t cents, int64_t stepCents) const
{
    const std::string money = calc::formatCents(cents);
    return qs(stepCents % 100 == 0 ? calc::truncateAtPoint(money) : money);
}

void MultiwayWindow::findBestWholeStakes()
{
    note_.clear();
    for (int i = 0; i < rowCount_; ++i)
        readOdds(rows_[static_cast<size_t>(i)]);
    std::vector<calc::MarketRow> market;
    QString problem;
    double investment = 0;
    int64_t stepCents = 0;
    if (!readMarket(market, false, problem) || !readInvestment(investment, problem) || !readStepCents(stepCents, problem)) {
        showMessage(problem, true);
        return;
    }
    const QString stepMoney = wholeStakeText(stepCents, stepCents);
    const calc::Exact exactInvestment = exactNumber(withoutDollars(ui_->MW_Investment->text()));
    const int64_t investmentCents = exactInvestment * 100 > calc::kMaxWholeInvestmentCents
        ? calc::kMaxWholeInvestmentCents + 1
        : calc::floorToCents(exactInvestment);
    // A thin market in one-cent steps can take a second or more.
    std::optional<WaitCursor> wait(std::in_place, desktop_);
    const calc::WholeSplit best = calc::bestWholeSplit({market, investmentCents, stepCents});
    wait.reset();
    noteIsProblem_ = true;
    switch (best.status) {
    case calc::WholeSplitStatus::Found:
        for (size_t i = 0; i < market.size(); ++i)
            if (!market[i].kept())
                rows_[i].stake->setText(wholeStakeText(best.stakes[i], stepCents));
        note_ = QStringLiteral("Best whole stakes in steps of ") + stepMoney + QStringLiteral(": a guaranteed profit of ")
            + qs(calc::formatExactMoney(best.guaranteed)) + QStringLiteral(" on ") + qs(calc::formatCents(best.total))
            + QLatin1Char('.');
        noteIsProblem_ = false;
        break;
    case calc::WholeSplitStatus::NoProfit:
        note_ = QStringLiteral("No whole split of ") + qs(calc::formatMoney(investment)) + QStringLiteral(" in steps of ")
            + stepMoney + QStringLiteral(" makes a profit; the stakes are left as they were.");
        break;
    case calc::WholeSplitStatus::KeptOverInvestment:
        note_ = QStringLiteral("The fixed stakes come to more than the investment of ") + qs(calc::formatMoney(investment))
            + QLatin1Char('.');
        break;
    case calc::WholeSplitStatus::TooLarge:
        note_ = QStringLiteral("Investments above ") + qs(calc::formatCents(calc::kMaxWholeInvestmentCents))
            + QStringLiteral(" are not searched in whole amounts.");
        break;
    }
    recompute(false);
}

void MultiwayWindow::copyStakes()
{
    QStringList amounts;
    for (int i = 0; i < rowCount_; ++i) {
        const QString bare = MultiwayEdit::bareAmount(rows_[static_cast<size_t>(i)].stake->text());
        if (bare.isEmpty()) {
            note_.clear();
            showMessage(QStringLiteral("Row ") + QString::number(i + 1) + QStringLiteral(" has no stake to copy."), true);
            return;
        }
        amounts << bare;
    }
    QGuiApplication::clipboard()->setText(amounts.join(QLatin1Char('\n')));
    note_ = QStringLiteral("Copied ") + QString::number(amounts.size()) + QStringLiteral(" stakes, one per line.");
    noteIsProblem_ = false;
    showMessage(note_, false);
}

void MultiwayWindow::saveTrade()
{
    std::vector<calc::MarketRow> market;
    QString problem;
    if (!readMarket(market, true, problem) || ui_->MW_Total->text().isEmpty()) {
        showMessage(QStringLiteral("Type the odds and stakes of every row before saving the trade."), true);
        return;
    }
    std::vector<OutcomeTexts> outcomes;
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        outcomes.push_back({row.text->text(), row.decimal->text(), row.stake->text(), row.ret->text(), row.profit->text(),
            row.percent->text(), row.comm->text().trimmed(), row.fixed->isChecked(), row.freeBet->isChecked()});
    }
    const QString note = multiwayTradeText(outcomes, ui_->MW_Arbs->text(), ui_->MW_Total->text(),
        ui_->MW_Guaranteed->text(), ui_->MW_GuaranteedPercent->text());
    try {
        saveLogEntry_(QString(), note);
    } catch (const std::exception& error) {
        // A file that cannot be written is no typing slip: the error box,
        // as the main window's saves show it.
        desktop_.showError(errorBoxText(QString::fromStdString(error.what())));
    }
}

void MultiwayWindow::setStayOnTop(bool onTop)
{
    if (QWindow* handle = windowHandle())
        handle->setFlags(onTop ? handle->flags() | Qt::WindowStaysOnTopHint : handle->flags() & ~Qt::WindowStaysOnTopHint);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void MultiwayWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    const bool opening = !isVisible();
    if (opening)
        placeOnMainWindowScreen();
    show();
    if (opening)
        focusFirstPrice();
    raise();
    activateWindow();
}

void MultiwayWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!isMinimized())
        closedPlace_ = geometry();
}
