#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>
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
#include "market/market_split.h"
#include "market/payoffs.h"
#include "market/whole_stakes.h"
#include "multiway_best.h"
#include "multiway_currency.h"
#include "multiway_edit.h"
#include "multiway_search.h"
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
    // A new palette on every key would cost more than the figures.
    const QColor colour = red ? QColor(255, 0, 0) : QPalette().color(QPalette::WindowText);
    if (label->palette().color(QPalette::WindowText) == colour)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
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

// A price in a form chosen for the window: a sign first, digits, one
// point, a "/" of a fraction or a "%" of a probability.
void filterFormattedOddsKey(const FilterEdit* field, QChar& key)
{
    if (key == QChar(8) || isClipboardControl(key))
        return;
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    const QString text = field->text();
    const char16_t c = key.unicode();
    const bool atStart = field->caretPosition() == 0;
    const bool fits = text.size() - field->selectedText().size() < 10;
    const bool ok = fits
        && ((c >= u'0' && c <= u'9') || ((c == u'-' || c == u'+') && atStart)
            || (c == u'.' && !text.contains(QLatin1Char('.'))) || (c == u'/' && !text.contains(QLatin1Char('/')))
            || (c == u'%' && !text.contains(QLatin1Char('%'))));
    if (!ok)
        key = QChar();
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

// A whole number from -100 to 100: a minus sign first, then digits.
void filterShiftKey(const FilterEdit* field, QChar& key)
{
    if (key == QChar(8) || isClipboardControl(key))
        return;
    const bool atStart = field->caretPosition() == 0;
    const QString text = field->text();
    const int replaced = static_cast<int>(field->selectedText().size());
    if (key == QLatin1Char('-') && atStart && !(text.startsWith(QLatin1Char('-')) && replaced == 0))
        return;
    if (key.isDigit() && key.unicode() < 0x80 && text.size() - replaced < 4
        && !(atStart && text.startsWith(QLatin1Char('-')) && replaced == 0))
        return;
    key = QChar(0);
}

// An amount as typed, without the sign of its currency.
QString withoutDollars(const QString& text) { return MultiwayEdit::bareAmount(text); }

// An "on" text that makes the market one of lines. A bare match result
// ("home", "draw") names an outcome as it always has, and settles alike.
bool makesLineMarket(const QString& on)
{
    const std::string text = on.toStdString();
    if (!calc::looksLikeLine(text))
        return false;
    try {
        return calc::readLine(text).kind != calc::Line::Kind::Result;
    } catch (const calc::CalcError&) {
        return true; // meant as a line: the message says what is wrong
    }
}

} // namespace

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
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { stopSearches(); });
    connect(ui_->MW_Cancel, &QPushButton::clicked, this, [this] { stopSearches(); });
    ui_->MW_Cancel->setVisible(false);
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
    // A search held for a script would keep its thread: none may outlive
    // the window's answers.
    for (const std::shared_ptr<SearchTask>& task : {wholeTask_, targetTask_, breakEvenTask_})
        if (task)
            task->stop();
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
    auto tick = [&](const QString& name, const QString& hint) {
        auto* box = new QCheckBox(this);
        box->setObjectName(name);
        box->setToolTip(hint);
        box->setAccessibleName(hint);
        return box;
    };
    const int onWidth = fm.horizontalAdvance(QStringLiteral("Outcome 12")) + edge;
    const int currencyWidth = fm.horizontalAdvance(QStringLiteral("WWW")) + edge;
    const int rateWidth = fm.horizontalAdvance(QStringLiteral("9.99999")) + edge;
    const int limitWidth = fm.horizontalAdvance(QStringLiteral("999.99")) + edge;
    const int maxWidth = fm.horizontalAdvance(QStringLiteral("999999.99")) + edge;
    for (int i = 0; i < kMaxRows; ++i) {
        const QString n = QString::number(i + 1);
        const QString of = QStringLiteral(" of outcome ") + n;
        const QString ofRow = QStringLiteral(" of row ") + n;
        Row row{};
        row.number = new QLabel(n + QLatin1Char('.'), this);
        row.text = edit(QStringLiteral("MW_Text") + n, QStringLiteral("Description") + of, textWidth, MultiwayEdit::Kind::Text);
        row.text->setMaxLength(kLongestDescription);
        row.on = edit(QStringLiteral("MW_On") + n,
            QStringLiteral("The outcome the bet") + ofRow + QStringLiteral(" is on; empty: its description"), onWidth,
            MultiwayEdit::Kind::Text);
        row.on->setMaxLength(kLongestDescription);
        row.odds = edit(QStringLiteral("MW_Odds") + n, QStringLiteral("Odds") + of + QStringLiteral(", eg. 1.23 or -100 or 1/2"),
            oddsWidth, MultiwayEdit::Kind::Odds);
        row.decimal = panel(QStringLiteral("MW_Decimal") + n, QStringLiteral("Decimal odds"), decimalWidth);
        row.comm = edit(QStringLiteral("MW_Comm") + n, QStringLiteral("% commission") + of, commWidth, MultiwayEdit::Kind::Number);
        row.currency = edit(QStringLiteral("MW_Currency") + n,
            QStringLiteral("Currency of row ") + n + QStringLiteral(", such as EUR; empty: the base currency"), currencyWidth,
            MultiwayEdit::Kind::Text);
        row.currency->setMaxLength(3);
        row.rate = edit(QStringLiteral("MW_Rate") + n,
            QStringLiteral("Rate of row ") + n + QStringLiteral("'s currency: base units one unit is worth"), rateWidth,
            MultiwayEdit::Kind::Number);
        row.step = edit(QStringLiteral("MW_RowStep") + n,
            QStringLiteral("Whole-amount step of row ") + n + QStringLiteral("; empty: the window's step"), limitWidth,
            MultiwayEdit::Kind::Number);
        row.max = edit(QStringLiteral("MW_Max") + n,
            QStringLiteral("The most the bookmaker of row ") + n + QStringLiteral(" takes; empty: no limit"), maxWidth,
            MultiwayEdit::Kind::Number);
        row.lay = tick(QStringLiteral("MW_Lay") + n,
            QStringLiteral("Row ") + n + QStringLiteral(" is a lay at an exchange: its stake is the backer's"));
        row.fixed = tick(QStringLiteral("MW_Fixed") + n, QStringLiteral("Keep the stake") + of + QStringLiteral(" as typed"));
        row.freeBet = tick(QStringLiteral("MW_Free") + n,
            QStringLiteral("The stake") + of + QStringLiteral(" is a free bet: kept, not money staked, not returned"));
        row.freeReturned = tick(QStringLiteral("MW_FreeReturned") + n,
            QStringLiteral("The stake") + of + QStringLiteral(" is a free bet whose stake comes back with the winnings"));
        row.nearest = tick(QStringLiteral("MW_RoundNearest") + n,
            QStringLiteral("The bookmaker of row ") + n + QStringLiteral(" pays winnings to the nearest cent, not down"));
        row.stake = edit(QStringLiteral("MW_Stake") + n, QStringLiteral("Stake") + of, moneyWidth, MultiwayEdit::Kind::Stake);
        row.liability = panel(QStringLiteral("MW_Liability") + n,
            QStringLiteral("Liability of the lay in row ") + n + QStringLiteral(": what it pays if its outcome happens"),
            moneyWidth);
        row.ret = panel(QStringLiteral("MW_Return") + n, QStringLiteral("Return if outcome ") + n + QStringLiteral(" wins"), moneyWidth);
        row.profit = panel(QStringLiteral("MW_Profit") + n, QStringLiteral("Profit if outcome ") + n + QStringLiteral(" wins"), moneyWidth);
        row.percent = panel(QStringLiteral("MW_ProfitPercent") + n,
            QStringLiteral("Profit if outcome ") + n + QStringLiteral(" wins, as a percentage of the total"), percentWidth);
        row.decimal->setText(kNoValue);
        row.text->setText(QStringLiteral("Outcome ") + n);
        const QList<QWidget*> cells = row.cells();
        for (int column = 0; column < cells.size(); ++column) {
            const bool isTick = qobject_cast<QCheckBox*>(cells[column]) != nullptr;
            ui_->MW_Rows->addWidget(cells[column], i + 1, column, isTick ? Qt::AlignCenter : Qt::Alignment());
        }
        rows_.push_back(row);
        setRowVisible(rows_.back(), i < rowCount_);
    }

    // "Name: $1.23" for each outcome, four to a line; the outcomes are the
    // rows' at most, and "anything else".
    for (int k = 0; k <= kMaxRows; ++k) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("MW_OutcomeProfit") + QString::number(k + 1));
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleName(QStringLiteral("Profit if outcome ") + QString::number(k + 1) + QStringLiteral(" happens"));
        ui_->MW_Outcomes->addWidget(label, k / 4, 2 * (k % 4) + 1);
        label->setVisible(false);
        outcomeProfits_.push_back(label);
    }
    ensureCoverTicks(kMaxRows + 1);
    ui_->MW_Target->setFixedWidth(moneyWidth);
    ui_->MW_BaseCurrency->setFixedWidth(currencyWidth);
    ui_->MW_BaseCurrency->setMaxLength(3);
    ui_->MW_Alternatives->setColumnCount(1);
    ui_->MW_Alternatives->horizontalHeader()->setVisible(false);
    ui_->MW_Alternatives->horizontalHeader()->setStretchLastSection(true);
    ui_->MW_Alternatives->verticalHeader()->setVisible(false);
    ui_->MW_Alternatives->setVisible(false);
    ui_->MW_RoundingCost->setVisible(false);
    auto* shift = ui_->MW_LayShift;
    shift->setKind(MultiwayEdit::Kind::Number);
    shift->setFixedWidth(fm.horizontalAdvance(QStringLiteral("-100")) + edge);
    shift->setAlignment(Qt::AlignRight);

    // Row by row, then the inputs and the commands.
    QList<QWidget*> order;
    for (const Row& row : rows_)
        order << row.text << row.on << row.odds << row.comm << row.currency << row.rate << row.step << row.max << row.lay
              << row.fixed << row.freeBet << row.freeReturned << row.nearest << row.stake;
    for (QCheckBox* cover : covers_)
        order << cover;
    order << ui_->MW_AllOutcomes << ui_->MW_PaidRounding << ui_->MW_OddsFormat << ui_->MW_BaseCurrency
          << ui_->MW_LayShift << ui_->MW_Investment << ui_->MW_StepBox << ui_->MW_Target << ui_->MW_AddRow
          << ui_->MW_RemoveRow << ui_->MW_Split << ui_->MW_Best << ui_->MW_Copy << ui_->MW_Save << ui_->MW_Alternatives;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

bool MultiwayWindow::Row::kept() const
{
    return fixed->isChecked() || freeBet->isChecked() || freeReturned->isChecked();
}

QString MultiwayWindow::Row::outcomeName() const
{
    return on->text().trimmed().isEmpty() ? text->text() : on->text();
}

QList<QWidget*> MultiwayWindow::Row::cells() const
{
    // In the order of the grid's columns.
    return {number, text, on, odds, decimal, comm, currency, rate, step, max, lay, fixed, freeBet, freeReturned, nearest,
        stake, liability, ret, profit, percent};
}

void MultiwayWindow::updateRowButtons()
{
    ui_->MW_AddRow->setEnabled(rowCount_ < kMaxRows);
    ui_->MW_RemoveRow->setEnabled(rowCount_ > kMinRows);
}

void MultiwayWindow::setRowVisible(Row& row, bool visible)
{
    for (QWidget* w : row.cells()) {
        w->setVisible(visible);
        // A row that is not there cannot be typed into, also by a script.
        w->setEnabled(visible);
    }
    if (visible)
        updateRowTicks(row);
}

void MultiwayWindow::updateRowTicks(Row& row)
{
    // An exchange gives no free bets: a lay row takes neither free tick.
    const bool lay = row.lay->isChecked();
    if (lay) {
        row.freeBet->setChecked(false);
        row.freeReturned->setChecked(false);
    }
    const bool shown = row.lay->isEnabled();
    row.freeBet->setEnabled(shown && !lay);
    row.freeReturned->setEnabled(shown && !lay);
    const QString n = QString::number(rows_.empty() ? 0 : &row - rows_.data() + 1);
    row.stake->setToolTip(lay ? QStringLiteral("Backer's stake of the lay in row ") + n
                              : QStringLiteral("Stake of outcome ") + n);
    row.stake->setAccessibleName(row.stake->toolTip());
    // A back row has no liability, and shows no empty box for one.
    row.liability->setFrameShape(lay ? QFrame::Panel : QFrame::NoFrame);
    if (!lay)
        row.liability->clear();
}

void MultiwayWindow::tickClicked(Row& row, QCheckBox* box)
{
    // The two kinds of free bet exclude each other.
    if (box == row.freeBet && box->isChecked())
        row.freeReturned->setChecked(false);
    if (box == row.freeReturned && box->isChecked())
        row.freeBet->setChecked(false);
    updateRowTicks(row);
    marketEdited();
}

void MultiwayWindow::clearRow(int index)
{
    Row& row = rows_[static_cast<size_t>(index)];
    row.text->setText(QStringLiteral("Outcome ") + QString::number(index + 1));
    row.odds->clear();
    row.on->clear();
    row.comm->clear();
    row.currency->clear();
    row.rate->clear();
    row.step->clear();
    row.max->clear();
    row.nearest->setChecked(false);
    row.lay->setChecked(false);
    row.fixed->setChecked(false);
    row.freeBet->setChecked(false);
    row.freeReturned->setChecked(false);
    row.stake->clear();
    updateRowTicks(row);
}

void MultiwayWindow::wireEvents()
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        row.odds->setKeyFilter([this, field = row.odds](QChar& key) {
            if (oddsFormat() == calc::OddsFormat::Auto)
                filterOddsKey(field, key);
            else
                filterFormattedOddsKey(field, key);
        });
        row.comm->setKeyFilter([field = row.comm](QChar& key) { filterAmountKey(field, key, 5, false); });
        row.stake->setKeyFilter([field = row.stake](QChar& key) { filterAmountKey(field, key, 11, true); });
        row.rate->setKeyFilter([field = row.rate](QChar& key) { filterAmountKey(field, key, 9, false); });
        row.step->setKeyFilter([field = row.step](QChar& key) { filterAmountKey(field, key, 10, false); });
        row.max->setKeyFilter([field = row.max](QChar& key) { filterAmountKey(field, key, 12, false); });
        for (MultiwayEdit* field : {row.odds, row.comm, row.currency, row.rate, row.step, row.max})
            connect(field, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
        connect(row.nearest, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
        for (MultiwayEdit* field : {row.text, row.on})
            connect(field, &QLineEdit::textEdited, this, [this] { guarded([this] { namesEdited(); }); });
        for (QCheckBox* box : {row.lay, row.fixed, row.freeBet, row.freeReturned})
            connect(box, &QCheckBox::clicked, this, [this, i, box] { guarded([this, i, box] { tickClicked(rows_[i], box); }); });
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
    connect(step, &QLineEdit::textEdited, this, [this] {
        note_.clear();
        clearWholeAnswers();
        guarded([this] { recompute(false); });
    });
    connect(ui_->MW_StepBox, &QComboBox::textActivated, this, [this] {
        note_.clear();
        clearWholeAnswers();
        guarded([this] { recompute(false); });
    });

    connect(ui_->MW_AllOutcomes, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_PaidRounding, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_OddsFormat, &QComboBox::currentIndexChanged, this, [this] {
        const calc::OddsFormat format = oddsFormat();
        const bool comma = format == calc::OddsFormat::HongKong || format == calc::OddsFormat::Malay
            || format == calc::OddsFormat::Indonesian;
        for (Row& row : rows_)
            row.odds->setCommaIsDecimal(comma);
    });
    connect(ui_->MW_OddsFormat, &QComboBox::activated, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_BaseCurrency, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    auto* target = ui_->MW_Target;
    target->setKind(MultiwayEdit::Kind::Number);
    target->setKeyFilter([target](QChar& key) { filterAmountKey(target, key, 10, false); });
    connect(target, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_Alternatives, &QTableWidget::itemSelectionChanged, this, [this] {
        const QModelIndexList rows = ui_->MW_Alternatives->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            guarded([this, row = rows.front().row()] { alternativeChosen(row); });
    });
    auto* shift = ui_->MW_LayShift;
    shift->setKeyFilter([shift](QChar& key) { filterShiftKey(shift, key); });
    connect(shift, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    shift->installEventFilter(this);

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
    clearWholeAnswers();
    recompute(true);
}

calc::OutcomeNames MultiwayWindow::outcomeNames() const
{
    // Empty where a line cannot be read: the message says which.
    if (LineMarket lines = readLineMarket(); lines.any)
        return lines.outcomes;
    std::vector<std::string> names;
    for (int i = 0; i < rowCount_; ++i)
        names.push_back(rows_[static_cast<size_t>(i)].outcomeName().toStdString());
    return calc::nameOutcomes(names, ui_->MW_AllOutcomes->isChecked());
}

MultiwayWindow::LineMarket MultiwayWindow::readLineMarket() const
{
    LineMarket market;
    for (int i = 0; i < rowCount_ && !market.any; ++i)
        market.any = makesLineMarket(rows_[static_cast<size_t>(i)].on->text());
    if (!market.any)
        return market;
    std::vector<calc::Line> lines;
    for (int i = 0; i < rowCount_; ++i) {
        const QString on = rows_[static_cast<size_t>(i)].on->text().trimmed();
        const QString n = QString::number(i + 1);
        if (on.isEmpty()) {
            market.problem = QStringLiteral("Row ") + n
                + QStringLiteral(" is on no line: in a market with lines every row needs its \"on\" text, such as "
                                 "home -0.25, over 2.5 or X2.");
            return market;
        }
        try {
            lines.push_back(calc::readLine(on.toStdString()));
        } catch (const calc::CalcError& error) {
            market.problem = QStringLiteral("Row ") + n + QStringLiteral(" on: ") + QString::fromStdString(error.what())
                + QLatin1Char('.');
            return market;
        }
    }
    market.classes = calc::classifyScores(lines);
    market.outcomes.names = market.classes.names;
    // A row stands for the first class where it wins the most: where its
    // profit is shown and where checkMarket finds its outcome.
    for (const std::vector<calc::Settlement>& settles : market.classes.settlements) {
        int best = 0;
        for (size_t o = 1; o < settles.size(); ++o)
            if (settles[o].won > settles[static_cast<size_t>(best)].won)
                best = static_cast<int>(o);
        market.outcomes.outcomeOfRow.push_back(best);
    }
    return market;
}

QStringList MultiwayWindow::lineTexts() const
{
    QStringList texts;
    for (int i = 0; i < rowCount_; ++i)
        texts << rows_[static_cast<size_t>(i)].on->text();
    const bool any = std::any_of(texts.begin(), texts.end(), makesLineMarket);
    return any ? texts : QStringList();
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
    const Row& row = rows_[static_cast<size_t>(index)];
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

calc::OddsFormat MultiwayWindow::oddsFormat() const
{
    return static_cast<calc::OddsFormat>(std::clamp(ui_->MW_OddsFormat->currentIndex(), 0, 7));
}

void MultiwayWindow::readOdds(Row& row)
{
    const QString text = row.odds->text();
    const calc::OddsFormat format = oddsFormat();
    if (text == row.readText && !row.readText.isNull() && row.readFormat == static_cast<int>(format))
        return;
    row.readText = text.isNull() ? QStringLiteral("") : text;
    row.readFormat = static_cast<int>(format);
    row.readError.clear();
    row.reading = calc::OddsReading();
    row.price = 0;
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    try {
        if (control) {
            row.readError = QStringLiteral("the text holds control characters, which no price has");
        } else if (format == calc::OddsFormat::Auto) {
            row.reading = calc::readOddsText(text.toStdString());
            if (row.reading.hasValue)
                row.price = calc::exactOddsPrice(text.toStdString());
        } else if (!text.trimmed().isEmpty()) {
            row.price = calc::readPriceAs(text.trimmed().toStdString(), format);
            row.reading.hasValue = true;
            row.reading.decimalText = calc::formatExactFixed(row.price, 4);
            row.reading.americanText = calc::priceText(row.price, calc::OddsFormat::American);
            row.reading.fractionalText = calc::priceText(row.price, calc::OddsFormat::Fractional);
        }
    } catch (const calc::CalcError& error) {
        row.readError = QString::fromStdString(error.what());
        row.reading = calc::OddsReading();
    }
    row.decimal->setText(row.reading.decimalText.empty() ? kNoValue : qs(row.reading.decimalText));
    row.hint = priceHint(row);
    row.decimal->setToolTip(row.hint);
}

QString MultiwayWindow::priceHint(const Row& row)
{
    if (!row.reading.hasValue || !(row.price > 1))
        return QStringLiteral("Decimal odds");
    // The forms of the price itself, not of its label.
    const calc::Exact lay = row.price / (row.price - 1);
    const calc::Exact& d = row.price;
    QString american = row.reading.americanText.empty() ? QString() : qs(row.reading.americanText);
    if (american.isEmpty())
        american = qs(calc::priceText(d, calc::OddsFormat::American));
    QString fractional = row.reading.fractionalText.empty() ? QString() : qs(row.reading.fractionalText);
    if (fractional.isEmpty())
        fractional = qs(calc::priceText(d, calc::OddsFormat::Fractional));
    return QStringLiteral("USA ") + american + QStringLiteral(", British ") + fractional + QStringLiteral(", Lay=")
        + qs(calc::formatExactFixed(lay, 4)) + QStringLiteral(", Hong Kong ") + qs(calc::priceText(d, calc::OddsFormat::HongKong))
        + QStringLiteral(", Malay ") + qs(calc::priceText(d, calc::OddsFormat::Malay)) + QStringLiteral(", Indonesian ")
        + qs(calc::priceText(d, calc::OddsFormat::Indonesian)) + QStringLiteral(", Probability ")
        + qs(calc::priceText(d, calc::OddsFormat::Probability));
}

bool MultiwayWindow::readMarket(MarketReading& reading, bool withStakes, QString& problem) const
{
    reading = MarketReading();
    const LineMarket lines = readLineMarket();
    if (!lines.problem.isEmpty()) {
        problem = lines.problem;
        return false;
    }
    reading.lines = lines.any;
    reading.outcomes = lines.any ? lines.outcomes : outcomeNames();
    reading.market.outcomeCount = reading.outcomes.count();
    std::vector<int> backsOn(static_cast<size_t>(reading.market.outcomeCount), 0);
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
        calc::Bet bet;
        bet.outcome = reading.outcomes.outcomeOfRow[static_cast<size_t>(i)];
        if (reading.lines)
            bet.settlements = lines.classes.settlements[static_cast<size_t>(i)];
        bet.side = row.lay->isChecked() ? calc::BetSide::Lay : calc::BetSide::Back;
        const bool lay = bet.side == calc::BetSide::Lay;
        // The price the bookmaker pays; the row shows its label.
        bet.price = row.price;
        bet.kind = row.freeBet->isChecked() ? calc::BetKind::FreeBet
            : row.freeReturned->isChecked() ? calc::BetKind::FreeBetStakeReturned
                                            : calc::BetKind::Money;
        bet.kept = row.kept();
        const QString comm = row.comm->text().trimmed();
        if (!comm.isEmpty()) {
            try {
                readNumber(comm);
                bet.commPercent = exactNumber(comm);
            } catch (const calc::CalcError& error) {
                problem = QStringLiteral("Row ") + n + QStringLiteral(" commission: ") + QString::fromStdString(error.what())
                    + QLatin1Char('.');
                return false;
            }
            if (!(bet.commPercent >= 0 && bet.commPercent < 100)) {
                problem = lay ? QStringLiteral("Row ") + n
                        + QStringLiteral(" is a lay: its commission must be from 0 to below 100 %, or it can win nothing.")
                              : QStringLiteral("Row ") + n + QStringLiteral(" commission must be from 0 to below 100 %.");
                return false;
            }
        }
        if (bet.price > 1'000'000) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(": odds above 1000000 are not taken.");
            return false;
        }
        if (lay && !(bet.price > 1)) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(" is a lay: its price must be above 1.");
            return false;
        }
        if (!lay && !(calc::netIfWinsPerUnit(bet) > (bet.kind == calc::BetKind::FreeBetStakeReturned ? 1 : 0))) {
            problem = QStringLiteral("Row ") + n + QStringLiteral(": the odds after commission must be above 1.");
            return false;
        }
        const QString stake = withoutDollars(row.stake->text());
        if (bet.kept || withStakes) {
            if (stake.isEmpty()) {
                problem = bet.isFree() ? QStringLiteral("Row ") + n + QStringLiteral(" is a free bet: type its amount.")
                    : bet.kept         ? QStringLiteral("Row ") + n + QStringLiteral(" is fixed: type its stake.")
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
                problem = QStringLiteral("Row ") + n + QStringLiteral(" stake must be an amount from 0 to ")
                    + rowMoney(i, kMostDollars * 100).chopped(3) + QLatin1Char('.');
                return false;
            }
            // What the bettor places: whole cents.
            bet.stakeCents = calc::roundToCents(amount);
        }
        if (!readRowLimits(row, i, bet, problem))
            return false;
        if (lay)
            reading.hasLay = true;
        else
            ++backsOn[static_cast<size_t>(bet.outcome)];
        reading.market.bets.push_back(bet);
    }
    reading.market.covered = coveredOutcomes(reading.market.outcomeCount);
    reading.market.paidRounding = ui_->MW_PaidRounding->isChecked();
    reading.backOnEach = !reading.lines && !reading.hasLay && !reading.outcomes.anythingElse
        && std::all_of(backsOn.begin(), backsOn.end(), [](int count) { return count == 1; });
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

bool MultiwayWindow::readLayShift(int& shift, QString& problem) const
{
    const QString text = ui_->MW_LayShift->text().trimmed();
    bool ok = true;
    shift = text.isEmpty() || text == QLatin1String("-") ? 0 : text.toInt(&ok);
    if (!ok || shift < -100 || shift > 100) {
        problem = QStringLiteral("Lay shift: type a whole number from -100 to 100.");
        return false;
    }
    return true;
}

bool MultiwayWindow::layMoneyFits(const calc::Market& market, const calc::Exact& money, QString& problem) const
{
    double investment = 0;
    if (!readInvestment(investment, problem))
        return false;
    // A split rounds each open stake to the cent, which may take its money
    // past the investment by half a cent times what a cent of it needs.
    calc::Exact slack;
    for (const calc::Bet& bet : market.bets)
        if (!bet.kept && !bet.isFree())
            slack += calc::moneyPerUnit(bet) / 2;
    const calc::Exact investmentCents = exactNumber(withoutDollars(ui_->MW_Investment->text())) * 100;
    if (money <= investmentCents + slack)
        return true;
    problem = QStringLiteral("With the lay liabilities this trade needs ") + baseMoney(money)
        + QStringLiteral(", more than the investment of ") + baseMoney(investmentCents)
        + QStringLiteral(": raise the investment or lower the stakes.");
    return false;
}

QString MultiwayWindow::shiftLayStake(calc::Market& market, int shift, int& applied) const
{
    applied = 0;
    std::vector<size_t> openLays;
    for (size_t i = 0; i < market.bets.size(); ++i)
        if (market.bets[i].side == calc::BetSide::Lay && !market.bets[i].kept)
            openLays.push_back(i);
    if (shift == 0 && openLays.size() == 1)
        return QString();
    if (openLays.size() != 1) {
        if (shift == 0)
            return QString();
        return QStringLiteral("The lay shift moves the stake of one lay row that is not fixed; this market has ")
            + (openLays.empty() ? QStringLiteral("none") : QString::number(openLays.size()))
            + QStringLiteral(", so the shift is not applied.");
    }
    const size_t index = openLays.front();
    const calc::LayShift moved = calc::shiftLay(market, index, calc::Exact(shift));
    market.bets[index].stakeCents = moved.stakeCents;
    applied = shift;
    const QString n = QString::number(index + 1);
    return QStringLiteral("Lay shift ") + QString::number(shift) + QStringLiteral(": row ") + n
        + QStringLiteral("'s lay stake is ") + rowMoney(static_cast<int>(index), calc::Exact(moved.stakeCents))
        + QStringLiteral(", between ") + rowMoney(static_cast<int>(index), calc::Exact(moved.underlayCents))
        + QStringLiteral(" (underlay, -100) and ") + rowMoney(static_cast<int>(index), calc::Exact(moved.overlayCents))
        + QStringLiteral(" (overlay, 100).");
}

void MultiwayWindow::clearResults()
{
    ++hintGeneration_;
    endSearch(breakEvenTask_);
    for (Row& row : rows_) {
        row.liability->clear();
        row.ret->clear();
        row.profit->clear();
        row.percent->clear();
        setRed(row.profit, false);
        setRed(row.percent, false);
    }
    for (QLabel* label : outcomeProfits_) {
        label->clear();
        setRed(label, false);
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

QString MultiwayWindow::sharedOutcomesText(const MarketReading& reading) const
{
    if (reading.lines)
        return QString(); // the rows are on lines, not on outcomes
    QStringList groups;
    for (int outcome = 0; outcome < reading.outcomes.count(); ++outcome) {
        QStringList rows;
        for (size_t i = 0; i < reading.outcomes.outcomeOfRow.size(); ++i)
            if (reading.outcomes.outcomeOfRow[i] == outcome)
                rows << QString::number(i + 1);
        if (rows.size() < 2)
            continue;
        const QString last = rows.takeLast();
        QString name = qs(reading.outcomes.names[static_cast<size_t>(outcome)]).simplified();
        if (name.size() > 30)
            name = name.left(29) + QStringLiteral("\u2026");
        groups << QStringLiteral("rows ") + rows.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last
                + QStringLiteral(" are on ") + name;
    }
    if (groups.isEmpty())
        return QString();
    QString text = groups.join(QStringLiteral("; ")) + QLatin1Char('.');
    text[0] = text[0].toUpper();
    return text;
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
    std::vector<calc::MarketRow> backRows;
    for (const calc::Bet& bet : reading.market.bets)
        backRows.push_back({bet.price, bet.commPercent, false, false, 0});
    const calc::Exact arbs = reading.backOnEach ? calc::marketArbPercent(backRows) : calc::Exact(0);
    if (reading.backOnEach)
        ui_->MW_Arbs->setText(qs(calc::formatExactPercent(arbs)));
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
        double investment = 0;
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
        const calc::Exact investmentCents = investmentReads
            ? calc::Exact(exactNumber(withoutDollars(ui_->MW_Investment->text())) * 100)
            : calc::Exact(0);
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
                problem = QStringLiteral("Stopped before the least stakes for the target of ") + baseMoney(*target)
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
    for (size_t i = 0; i < reading.market.bets.size(); ++i) {
        const calc::Bet& bet = reading.market.bets[i];
        if (!bet.kept && bet.maxCents >= 0 && bet.stakeCents >= bet.maxCents && stakesSplit_)
            notes << QStringLiteral("Row ") + QString::number(i + 1) + QStringLiteral(" is held at its maximum of ")
                    + rowMoney(static_cast<int>(i), calc::Exact(bet.maxCents)) + QLatin1Char('.');
    }
    if (target && stakesSplit_)
        notes << QStringLiteral("The least stakes in cents that guarantee the target of ") + baseMoney(*target)
                + QStringLiteral("; the investment is not used while the target holds an amount.");
    const QString shared = sharedOutcomesText(reading);
    if (!shared.isEmpty())
        notes << shared;
    const QString middle = middleText(reading, figures);
    bool red = !note_.isEmpty() && noteIsProblem_;
    if (!note_.isEmpty()) {
        // The note says it.
    } else if (reading.backOnEach && arbs >= 100 && !anyFree) {
        notes << QStringLiteral("No arbitrage: the odds after commission add up to ") + qs(calc::formatExactPercent(arbs))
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

void MultiwayWindow::ensureOutcomeLabels(int count)
{
    // Lines can make more classes than there are rows.
    for (int k = static_cast<int>(outcomeProfits_.size()); k < count; ++k) {
        auto* label = new QLabel(outcomeProfits_.front()->parentWidget());
        label->setObjectName(QStringLiteral("MW_OutcomeProfit") + QString::number(k + 1));
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleName(QStringLiteral("Profit if outcome ") + QString::number(k + 1) + QStringLiteral(" happens"));
        ui_->MW_Outcomes->addWidget(label, k / 4, 2 * (k % 4) + 1);
        label->setVisible(false);
        outcomeProfits_.push_back(label);
    }
    ensureCoverTicks(count);
}

QString MultiwayWindow::middleText(const MarketReading& reading, const calc::MarketFigures& figures) const
{
    if (!reading.lines || figures.profits.empty())
        return QString();
    const auto lowest = std::min_element(figures.profits.begin(), figures.profits.end()) - figures.profits.begin();
    QStringList pays;
    size_t most = 0;
    for (size_t o = 0; o < figures.profits.size(); ++o) {
        // Stakes rounded to the cent part classes the split made equal by
        // up to half a cent of each stake's result in both.
        calc::Exact rounding;
        for (const calc::Bet& bet : reading.market.bets)
            if (!bet.setByUser())
                rounding += (abs(calc::netPerUnitIn(bet, static_cast<int>(o)))
                                + abs(calc::netPerUnitIn(bet, static_cast<int>(lowest))))
                    / 2;
        const calc::Exact more = figures.profits[o] - figures.guaranteed;
        if (more > rounding) {
            pays << qs(reading.outcomes.names[o]) + QStringLiteral(" pays ") + baseMoney(more)
                    + QStringLiteral(" more");
            if (pays.size() == 1 || figures.profits[o] > figures.profits[most])
                most = o;
        }
    }
    if (pays.isEmpty())
        return QString();
    const QString guaranteed = baseMoney(figures.guaranteed);
    // More than a few would not fit the line: the panel shows them all.
    if (pays.size() > 3)
        return QStringLiteral("A middle: beyond the guaranteed ") + guaranteed + QStringLiteral(", ")
            + QString::number(pays.size()) + QStringLiteral(" classes pay more, ") + qs(reading.outcomes.names[most])
            + QStringLiteral(" the most, ") + baseMoney(figures.profits[most] - figures.guaranteed)
            + QStringLiteral(" more.");
    const QString last = pays.takeLast();
    const QString list = pays.isEmpty() ? last : pays.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("A middle: beyond the guaranteed ") + guaranteed + QStringLiteral(", ") + list
        + QLatin1Char('.');
}

void MultiwayWindow::showOutcomeNames(const calc::OutcomeNames& outcomes)
{
    groupingShown_ = outcomes;
    linesShown_ = lineTexts();
    // The score classes cover every result by themselves.
    ui_->MW_AllOutcomes->setEnabled(linesShown_.isEmpty());
    ensureOutcomeLabels(outcomes.count());
    for (size_t k = 0; k < outcomeProfits_.size(); ++k) {
        const bool used = static_cast<int>(k) < outcomes.count();
        outcomeProfits_[k]->setVisible(used);
        covers_[k]->setVisible(used);
        covers_[k]->setEnabled(used);
        if (!used)
            outcomeProfits_[k]->clear();
    }
}

QString MultiwayWindow::outcomeTitle(const calc::OutcomeNames& outcomes, int outcome) const
{
    QString name = qs(outcomes.names[static_cast<size_t>(outcome)]).simplified();
    if (name.isEmpty()) {
        // A row with neither name is an outcome of its own.
        const auto row = std::find(outcomes.outcomeOfRow.begin(), outcomes.outcomeOfRow.end(), outcome);
        name = QStringLiteral("Row ") + QString::number(row - outcomes.outcomeOfRow.begin() + 1);
    }
    // The classes' plain names are worth their length.
    const qsizetype kLongest = linesShown_.isEmpty() ? 24 : 60;
    if (name.size() > kLongest)
        name = name.left(kLongest - 1) + QStringLiteral("\u2026");
    return name;
}

void MultiwayWindow::showFigures(const MarketReading& reading, const calc::MarketFigures& figures)
{
    // Nothing staked (free bets only): the percentages have no base.
    const bool hasBase = figures.money > 0;
    auto percentOfMoney = [&](const calc::Exact& profit) {
        return hasBase ? qs(calc::formatExactPercent(profit * 100 / figures.money)) : QString();
    };
    const calc::Market& market = reading.market;
    for (size_t i = 0; i < market.bets.size(); ++i) {
        Row& row = rows_[i];
        const int index = static_cast<int>(i);
        const calc::Bet& bet = market.bets[i];
        const bool lay = bet.side == calc::BetSide::Lay;
        calc::Exact profit = figures.profits[static_cast<size_t>(bet.outcome)];
        // A line wins alike over several classes: the least of them.
        for (size_t o = 0; o < bet.settlements.size(); ++o)
            if (bet.settlements[o].won == bet.settlementIn(bet.outcome).won && figures.profits[o] < profit)
                profit = figures.profits[o];
        if (lay)
            row.liability->setText(rowMoney(index, calc::liabilityCents(bet)));
        else
            row.liability->clear();
        row.ret->setText(rowMoney(index, calc::returnIfWonCents(bet, market.paidRounding)));
        // The trade's profit, in the row's own money.
        row.profit->setText(rowMoney(index, profit / bet.rate));
        setRed(row.profit, profit < 0);
        row.percent->setText(percentOfMoney(profit));
        setRed(row.percent, hasBase && profit < 0);
        // The break-even price joins the hint when it is worked out.
        row.decimal->setToolTip(row.hint);
    }
    findBreakEvens(market, reading.backOnEach);
    for (int k = 0; k < reading.outcomes.count(); ++k) {
        const calc::Exact& profit = figures.profits[static_cast<size_t>(k)];
        QLabel* label = outcomeProfits_[static_cast<size_t>(k)];
        label->setText(outcomeTitle(reading.outcomes, k) + QStringLiteral(": ") + baseMoney(profit));
        label->setToolTip(QStringLiteral("Profit if ") + qs(reading.outcomes.names[static_cast<size_t>(k)])
            + QStringLiteral(" happens"));
        setRed(label, profit < 0);
    }
    ui_->MW_Total->setText(baseMoney(figures.money));
    ui_->MW_Guaranteed->setText(baseMoney(figures.guaranteed));
    setRed(ui_->MW_Guaranteed, figures.guaranteed < 0);
    ui_->MW_GuaranteedPercent->setText(percentOfMoney(figures.guaranteed));
    setRed(ui_->MW_GuaranteedPercent, hasBase && figures.guaranteed < 0);
}

QString MultiwayWindow::wholeStakeText(int index, int64_t cents, int64_t stepCents) const
{
    const QString money = rowMoney(index, calc::Exact(cents));
    return stepCents % 100 == 0 && money.endsWith(QLatin1String(".00")) ? money.chopped(3) : money;
}

void MultiwayWindow::findBestWholeStakes()
{
    note_.clear();
    clearWholeAnswers();
    for (int i = 0; i < rowCount_; ++i)
        readOdds(rows_[static_cast<size_t>(i)]);
    MarketReading reading;
    QString problem;
    double investment = 0;
    int64_t stepCents = 0;
    std::optional<calc::Exact> target;
    if (!readMarket(reading, false, problem) || !readTarget(target, problem)
        || (!target && !readInvestment(investment, problem)) || !readStepCents(stepCents, problem)) {
        showMessage(problem, true);
        return;
    }
    int64_t investmentCents = 0;
    if (!target) {
        const calc::Exact exactInvestment = exactNumber(withoutDollars(ui_->MW_Investment->text()));
        investmentCents = exactInvestment * 100 > calc::kMaxWholeInvestmentCents ? calc::kMaxWholeInvestmentCents + 1
                                                                                  : calc::floorToCents(exactInvestment);
    }
    startBestSearch({std::move(reading.market), target, investmentCents, stepCents, reading.hasLay});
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
    MarketReading reading;
    QString problem;
    if (!readMarket(reading, true, problem) || ui_->MW_Total->text().isEmpty()) {
        showMessage(QStringLiteral("Type the odds and stakes of every row before saving the trade."), true);
        return;
    }
    std::vector<OutcomeTexts> outcomes;
    bool anyForeign = false;
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        OutcomeTexts texts;
        texts.description = row.text->text();
        texts.on = row.on->text().trimmed();
        texts.odds = row.decimal->text();
        // The label of -110 is 1.9091: the log keeps what the bookmaker quoted.
        if (const QString typed = row.readText.trimmed(); typed != texts.odds.trimmed())
            texts.typed = oddsFormat() == calc::OddsFormat::Auto ? typed
                                                                  : typed + QLatin1Char(' ') + ui_->MW_OddsFormat->currentText();
        texts.stake = row.stake->text();
        texts.liability = row.liability->text();
        texts.ret = row.ret->text();
        texts.profit = row.profit->text();
        texts.percent = row.percent->text();
        texts.commission = row.comm->text().trimmed();
        texts.lay = row.lay->isChecked();
        texts.fixed = row.fixed->isChecked();
        texts.freeBet = row.freeBet->isChecked();
        texts.freeReturned = row.freeReturned->isChecked();
        if (rowSign(i) != baseSign() || !row.rate->text().trimmed().isEmpty()) {
            texts.currency = row.currency->text().trimmed().toUpper();
            if (texts.currency.isEmpty())
                texts.currency = ui_->MW_BaseCurrency->text().trimmed().toUpper();
            texts.rate = MultiwayEdit::bareAmount(row.rate->text());
            if (texts.rate.isEmpty())
                texts.rate = QStringLiteral("1");
        }
        texts.step = MultiwayEdit::bareAmount(row.step->text());
        texts.max = MultiwayEdit::bareAmount(row.max->text());
        texts.roundNearest = row.nearest->isChecked() && reading.market.paidRounding;
        if (!texts.currency.isEmpty())
            anyForeign = true;
        outcomes.push_back(texts);
    }
    TradeTotals totals;
    totals.arbs = ui_->MW_Arbs->text();
    totals.total = ui_->MW_Total->text();
    totals.guaranteed = ui_->MW_Guaranteed->text();
    totals.guaranteedPercent = ui_->MW_GuaranteedPercent->text();
    // Where the rows are not one back bet on each outcome, the profit of
    // each outcome is worth its own line.
    if (!reading.backOnEach)
        for (int k = 0; k < reading.outcomes.count(); ++k)
            totals.outcomeProfits << outcomeProfits_[static_cast<size_t>(k)]->text();
    totals.layShift = stakesSplit_ ? shiftShown_ : 0;
    for (int k = 0; k < reading.outcomes.count(); ++k)
        if (reading.market.isCovered(k))
            totals.covered << outcomeTitle(reading.outcomes, k);
    std::optional<calc::Exact> target;
    if (readTarget(target, problem) && target)
        totals.target = baseMoney(*target);
    if (anyForeign)
        totals.baseCurrency = ui_->MW_BaseCurrency->text().trimmed().toUpper();
    totals.paidRounding = reading.market.paidRounding;
    const QString note = multiwayTradeText(outcomes, totals);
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
