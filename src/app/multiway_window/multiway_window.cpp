// The multi-way window itself: its rows of controls laid out, their
// events wired, and the window shown and placed. The other concerns have
// files of their own: rows, form, split, figures, whole view, trade.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QLabel>
#include <QShortcut>
#include <QWindow>

#include <algorithm>

#include "app_look.h"
#include "desktop.h"
#include "form_texts.h"
#include "multiway_edit.h"
#include "multiway_search.h"
#include "profile_file.h"
#include "number_keys.h"

namespace {

// The odds filter of the main window's odds lines, and the clipboard keys.
void filterOddsKey(const FilterEdit* field, QChar& key)
{
    // The key is passed by reference, so judgeOddsKey can change it in place; clipboard keys skip
    // that step and stay as they are.
    if (!isClipboardControl(key))
        judgeOddsKey(*field, key);
}

// A price in a form chosen for the window: a sign first, digits, one
// point, a "/" of a fraction or a "%" of a probability.
void filterFormattedOddsKey(const FilterEdit* field, QChar& key)
{
    // QChar(8) is Backspace. Returning with the key unchanged lets it through, while setting it to
    // a null character further down refuses it.
    if (key == QChar(8) || isClipboardControl(key))
        return;
    // The comma is turned into a point before the tests, so "1,5" is entered as "1.5" and counts
    // as the one point allowed.
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    const QString text = field->text();
    const char16_t c = key.unicode();
    const bool atStart = field->caretPosition() == 0;
    // A typed key replaces the selection, so selected characters do not count. Ten characters with
    // three selected leave seven, and the key still fits.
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
    // The "$" is accepted here, before judgeAmountKey applies the length limit, and just once at
    // the very front.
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
    // A second minus is refused unless something is selected for it to replace.
    if (key == QLatin1Char('-') && atStart && !(text.startsWith(QLatin1Char('-')) && replaced == 0))
        return;
    // isDigit() also accepts digits of other scripts, hence the ASCII bound. Four characters are
    // enough for "-100"; if its "100" is selected, 4 - 3 = 1 remains and a digit fits. The last
    // condition refuses a digit typed in front of an existing minus.
    if (key.isDigit() && key.unicode() < 0x80 && text.size() - replaced < 4
        && !(atStart && text.startsWith(QLatin1Char('-')) && replaced == 0))
        return;
    key = QChar(0);
}

} // namespace

// The order of the steps matters. The font is set before buildRows measures texts with it, the
// step box gets its own field before wireEvents casts to that type, and settings are loaded once
// the rows and their handlers exist. The first recompute comes after all of these, so it works on
// the loaded values.
MultiwayWindow::MultiwayWindow(
    Desktop& desktop, const QString& settingsPath, SaveLogEntry saveLogEntry, AccountSource accounts, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::MultiwayWindow>()), desktop_(desktop),
      settingsPath_(settingsPath), saveLogEntry_(std::move(saveLogEntry)), accountSource_(std::move(accounts))
{
    ui_->setupUi(this);
    // The scalable face of the main window's fields; the classic bitmap
    // face does not scale.
    setFont(brelkinFont(QStringLiteral("small")));
    putContentInScrollArea();
    // The field has no parent here because the combo box takes ownership in setLineEdit.
    // wireEvents casts the box's line edit to MultiwayEdit without a check, so it must stay of
    // this type.
    auto* step = new MultiwayEdit;
    step->setObjectName(QStringLiteral("MW_Step"));
    step->setKind(MultiwayEdit::Kind::Number);
    step->setAccessibleName(QStringLiteral("Whole-amount step"));
    ui_->MW_StepBox->setLineEdit(step);
    ui_->MW_StepBox->setCurrentIndex(0);
    ui_->MW_Investment->setKind(MultiwayEdit::Kind::Number);
    buildRows();
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape and the Cancel button both lead to stopSearches. They start off disabled and hidden,
    // as no search is running yet.
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, [this] { stopSearches(); });
    connect(ui_->MW_Cancel, &QPushButton::clicked, this, [this] { stopSearches(); });
    ui_->MW_Cancel->setVisible(false);
    wireEvents();
    wireKeyboardPaths();
    // Without a settings path nothing is loaded, and the window keeps the values buildRows and the
    // form gave it.
    if (!settingsPath_.isEmpty())
        loadSettings(storage::ProfileFile(settingsPath_));
    for (Row& row : rows_)
        updateAccountHints(row);
    updateRowButtons();
    guarded([this] { recompute(true); });
    fitToScreen();
}

// The child widgets are deleted by the QWidget base destructor, after this class's own members are
// gone. A signal raised that late would reach destroyed rows_ or ui_, so connections to this
// window are cut here, while everything is still alive.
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

// Creates the controls for the largest number of rows once, and shows or hides them by rowCount_.
// It also makes the outcome labels, sets the tab order and places the headings. It does not
// connect handlers; wireEvents does so afterwards, when rows_ is full.
void MultiwayWindow::buildRows()
{
    // Widths come from sample texts in the window's font plus a margin, so columns follow the
    // font. A longer format or limit needs a longer sample here.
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
    ui_->MW_Retention->setFixedWidth(percentWidth);
    ui_->MW_Retention->setVisible(false);
    ui_->MW_RetentionLabel->setVisible(false);
    ui_->MW_Investment->setFixedWidth(moneyWidth);
    ui_->MW_StepBox->setFixedWidth(oddsWidth + fm.horizontalAdvance(QStringLiteral("99")));

    // Builds a sunken, right-aligned label for a computed value. The hint serves as tooltip and
    // accessible name alike, so a screen reader announces what a sighted user sees on hovering.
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
    // Builds an input field whose Kind is set at once; its key filter is added later in
    // wireEvents.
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
    // Index i counts from 0 while names and hints count from 1, so i = 2 gives "MW_Odds3" and "of
    // outcome 3".
    for (int i = 0; i < kMaxRows; ++i) {
        const QString n = QString::number(i + 1);
        const QString of = QStringLiteral(" of outcome ") + n;
        const QString ofRow = QStringLiteral(" of row ") + n;
        // Value initialisation makes the pointers null until each is assigned below.
        Row row{};
        row.number = new QLabel(n + QLatin1Char('.'), this);
        row.text = edit(QStringLiteral("MW_Text") + n, QStringLiteral("Description") + of, textWidth, MultiwayEdit::Kind::Text);
        row.text->setMaxLength(kLongestDescription);
        row.on = edit(QStringLiteral("MW_On") + n,
            QStringLiteral("The result or line the bet") + ofRow
                + QStringLiteral(" is on, e.g. \"Arsenal\", \"home -0.25\", \"over 2.5\"; empty: its description"),
            onWidth, MultiwayEdit::Kind::Text);
        row.on->setMaxLength(kLongestDescription);
        {
            auto* box = new QComboBox(this);
            box->setObjectName(QStringLiteral("MW_Bookmaker") + n);
            auto* field = new MultiwayEdit;
            field->setKind(MultiwayEdit::Kind::Text);
            field->setMaxLength(storage::kLongestAccountName);
            box->setLineEdit(field);
            box->setEditable(true);
            // Enter on an unknown name would otherwise add it to the list straight away. Names go
            // through bookmakerEntered instead.
            box->setInsertPolicy(QComboBox::NoInsert);
            // With this size policy the width follows a fixed eleven characters and not the
            // longest entry, so a long account name cannot widen the column. The fixed width taken
            // from sizeHint() below depends on both settings being made first.
            box->setMinimumContentsLength(11);
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            const QString hint = QStringLiteral("Bookmaker or exchange of row ") + n
                + QStringLiteral(": its account fills the row's currency, rate, commission, step, limits and Near; a new name "
                                 "asks whether to make the account");
            box->setToolTip(hint);
            box->setAccessibleName(QStringLiteral("Bookmaker of row ") + n);
            box->setFixedWidth(box->sizeHint().width());
            // As tall as the row's fields, so that a row is no taller.
            box->setFixedHeight(row.text->sizeHint().height());
            row.bookmaker = box;
        }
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
        row.min = edit(QStringLiteral("MW_Min") + n,
            QStringLiteral("The least the bookmaker of row ") + n + QStringLiteral(" takes; empty: no minimum"), limitWidth,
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
        // A cell's position in cells() is its grid column. Grid row 0 belongs to the headings, so
        // row i goes to i + 1. Ticks are centred, while the default alignment lets other cells
        // fill their space.
        for (int column = 0; column < cells.size(); ++column) {
            const bool isTick = qobject_cast<QCheckBox*>(cells[column]) != nullptr;
            ui_->MW_Rows->addWidget(cells[column], i + 1, column, isTick ? Qt::AlignCenter : Qt::Alignment());
        }
        // The vector stores a copy of the pointers; the widgets themselves belong to their Qt
        // parents. setRowVisible is given the stored element, not the local one.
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
    // The cover ticks have to exist before the tab order below lists covers_. One is made for each
    // outcome label, hence the extra one.
    ensureCoverTicks(kMaxRows + 1);
    ui_->MW_Target->setFixedWidth(moneyWidth);
    ui_->MW_BaseCurrency->setFixedWidth(currencyWidth);
    ui_->MW_BaseCurrency->setMaxLength(3);
    ui_->MW_Alternatives->setColumnCount(1);
    ui_->MW_Alternatives->horizontalHeader()->setVisible(false);
    // The table has one column holding a whole sentence per row, so it is stretched over the full
    // width and needs no headers.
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
    // Computed panels are left out because they take no input. A new input control has to be added
    // to this list, or its place in the tab chain is left to its creation order.
    for (const Row& row : rows_)
        order << row.bookmaker << row.text << row.on << row.odds << row.comm << row.currency << row.rate << row.step << row.min
              << row.max << row.lay
              << row.fixed << row.freeBet << row.freeReturned << row.nearest << row.stake;
    for (QCheckBox* cover : covers_)
        order << cover;
    order << ui_->MW_AllOutcomes << ui_->MW_PaidRounding << ui_->MW_OddsFormat << ui_->MW_BaseCurrency
          << ui_->MW_LayShift << ui_->MW_Investment << ui_->MW_StepBox << ui_->MW_Target << ui_->MW_AddRow
          << ui_->MW_RemoveRow << ui_->MW_Split << ui_->MW_Best << ui_->MW_Copy << ui_->MW_Save << ui_->MW_Alternatives;
    // setTabOrder links one pair at a time, so the pairs must be given front to back, each
    // starting where the last one ended.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Each heading stands over its column of cells, wherever the cells are.
    auto* headingMin = new QLabel(QStringLiteral("Min"), this);
    headingMin->setObjectName(QStringLiteral("MW_HeadingMin"));
    headingMin->setToolTip(QStringLiteral("The least the bookmaker takes on the row; empty: no minimum"));
    headingMin->setAccessibleName(headingMin->toolTip());
    auto* headingBookmaker = new QLabel(QStringLiteral("Bookmaker"), this);
    headingBookmaker->setObjectName(QStringLiteral("MW_HeadingBookmaker"));
    headingBookmaker->setToolTip(QStringLiteral("The bookmaker or exchange the bet is placed with: its account fills the row"));
    headingBookmaker->setAccessibleName(headingBookmaker->toolTip());
    for (QLabel* heading : {headingMin, headingBookmaker})
        heading->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    // The first row stands for all rows, since every row fills the same columns.
    const Row& first = rows_.front();
    const std::pair<QLabel*, QWidget*> headings[] = {{headingBookmaker, first.bookmaker}, {ui_->MW_Heading1, first.text},
        {ui_->MW_HeadingOn, first.on}, {ui_->MW_Heading2, first.odds}, {ui_->MW_Heading3, first.decimal},
        {ui_->MW_Heading4, first.comm}, {ui_->MW_HeadingCurrency, first.currency}, {ui_->MW_HeadingRate, first.rate},
        {ui_->MW_HeadingStep, first.step}, {headingMin, first.min}, {ui_->MW_HeadingMax, first.max},
        {ui_->MW_HeadingLay, first.lay}, {ui_->MW_Heading5, first.fixed}, {ui_->MW_Heading6, first.freeBet},
        {ui_->MW_HeadingFreeReturned, first.freeReturned}, {ui_->MW_HeadingNearest, first.nearest},
        {ui_->MW_Heading7, first.stake}, {ui_->MW_HeadingLiability, first.liability}, {ui_->MW_Heading8, first.ret},
        {ui_->MW_Heading9, first.profit}, {ui_->MW_Heading10, first.percent}};
    const QList<QWidget*> firstCells = first.cells();
    for (const auto& [heading, cell] : headings) {
        // A heading from the form may already sit in another grid column, so it is taken out
        // before being placed again. For the two headings made above this does nothing.
        ui_->MW_Rows->removeWidget(heading);
        // The column is looked up in cells(), so reordering that list moves headings and cells
        // together. Each cell named in the table above must be in cells(), as indexOf gives -1 for
        // one that is not.
        ui_->MW_Rows->addWidget(heading, 0, static_cast<int>(firstCells.indexOf(cell)));
    }
}

// Any one of the three ticks means the stake is the user's own. alternativeChosen checks this
// before it writes a stake.
bool MultiwayWindow::Row::kept() const
{
    return fixed->isChecked() || freeBet->isChecked() || freeReturned->isChecked();
}

// buildRows uses this order for the cells and again to find the heading columns, so inserting a
// widget here shifts both alike.
QList<QWidget*> MultiwayWindow::Row::cells() const
{
    // In the order of the grid's columns.
    return {number, bookmaker, text, on, odds, decimal, comm, currency, rate, step, min, max, lay, fixed, freeBet,
        freeReturned, nearest, stake, liability, ret, profit, percent};
}

// Connects the controls to their handlers. User edits are taken from textEdited and clicked, which
// setText and setChecked do not emit, so stakes or ticks written by code do not call the handlers
// back. Handlers capture the row index and look the row up when they run, which relies on rows_
// keeping its order; key filters capture the field itself.
void MultiwayWindow::wireEvents()
{
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        // The format is asked at each key press, so a newly chosen odds format governs the next
        // key without wiring the filter again.
        row.odds->setKeyFilter([this, field = row.odds](QChar& key) {
            if (oddsFormat() == calc::OddsFormat::Auto)
                filterOddsKey(field, key);
            else
                filterFormattedOddsKey(field, key);
        });
        // The number is the longest text accepted, and the flag allows a leading "$", which just
        // the stake field takes.
        row.comm->setKeyFilter([field = row.comm](QChar& key) { filterAmountKey(field, key, 5, false); });
        row.stake->setKeyFilter([field = row.stake](QChar& key) { filterAmountKey(field, key, 11, true); });
        row.rate->setKeyFilter([field = row.rate](QChar& key) { filterAmountKey(field, key, 9, false); });
        row.step->setKeyFilter([field = row.step](QChar& key) { filterAmountKey(field, key, 10, false); });
        row.max->setKeyFilter([field = row.max](QChar& key) { filterAmountKey(field, key, 12, false); });
        row.min->setKeyFilter([field = row.min](QChar& key) { filterAmountKey(field, key, 12, false); });
        for (MultiwayEdit* field : {row.odds, row.comm, row.currency, row.rate, row.step, row.min, row.max})
            connect(field, &QLineEdit::textEdited, this, [this, i] {
                // The hints are refreshed first and outside guarded, then the edit is handled as a
                // change to the whole market.
                updateAccountHints(rows_[i]);
                guarded([this] { marketEdited(); });
            });
        connect(row.nearest, &QCheckBox::clicked, this, [this, i] {
            updateAccountHints(rows_[i]);
            guarded([this] { marketEdited(); });
        });
        // A name is entered by Enter (the column keys), by leaving the
        // field, or by a pick from the list.
        connect(row.bookmaker->lineEdit(), &QLineEdit::editingFinished, this, [this, i] {
            guarded([this, i] { bookmakerEntered(static_cast<int>(i)); });
        });
        // A pick from the list arrives here, while Enter and loss of focus arrive through
        // editingFinished. One entry can therefore be reported more than once, for example by
        // Enter and then by leaving the field, so bookmakerEntered must cope with a repeated name.
        connect(row.bookmaker, &QComboBox::activated, this, [this, i] {
            guarded([this, i] { bookmakerEntered(static_cast<int>(i)); });
        });
        // An editable combo box and its inner line edit are separate widgets with events of their
        // own, so the window filters both.
        row.bookmaker->installEventFilter(this);
        row.bookmaker->lineEdit()->installEventFilter(this);
        for (MultiwayEdit* field : {row.text, row.on})
            connect(field, &QLineEdit::textEdited, this, [this] { guarded([this] { namesEdited(); }); });
        // The box is captured along with the row index, so that tickClicked knows which of the
        // four ticks was changed.
        for (QCheckBox* box : {row.lay, row.fixed, row.freeBet, row.freeReturned})
            connect(box, &QCheckBox::clicked, this, [this, i, box] { guarded([this, i, box] { tickClicked(rows_[i], box); }); });
        connect(row.stake, &QLineEdit::textEdited, this, [this, i] { guarded([this, i] { stakeEdited(static_cast<int>(i)); }); });
        connect(row.text, &QLineEdit::textEdited, this, [this] { note_.clear(); });
    }
    // The search also finds the fields inside the combo boxes, but only those that exist by now. A
    // click selects the whole text, so the next key replaces it; this is why the filters discount
    // selected characters.
    for (FilterEdit* field : findChildren<FilterEdit*>())
        connect(field, &FilterEdit::clicked, field, [field] { field->selectAll(); });
    auto* investment = ui_->MW_Investment;
    investment->setKeyFilter([investment](QChar& key) { filterAmountKey(investment, key, 10, false); });
    connect(investment, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    auto* step = static_cast<MultiwayEdit*>(ui_->MW_StepBox->lineEdit());
    step->setKeyFilter([step](QChar& key) { filterAmountKey(step, key, 7, false); });
    // A new step leaves odds and stakes as typed, so marketEdited is not called. The whole-stake
    // answers belong to the old step and are dropped before the figures are worked out again.
    connect(step, &QLineEdit::textEdited, this, [this] {
        note_.clear();
        clearWholeAnswers();
        guarded([this] { recompute(false); });
    });
    // Picking a step from the list does not emit the field's textEdited, so the same work is
    // needed here.
    connect(ui_->MW_StepBox, &QComboBox::textActivated, this, [this] {
        note_.clear();
        clearWholeAnswers();
        guarded([this] { recompute(false); });
    });

    connect(ui_->MW_AllOutcomes, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_PaidRounding, &QCheckBox::clicked, this, [this] { guarded([this] { marketEdited(); }); });
    // currentIndexChanged also fires when code sets the index, so the comma rule follows a format
    // set without the user. The handler changes how commas are read and starts no calculation.
    connect(ui_->MW_OddsFormat, &QComboBox::currentIndexChanged, this, [this] {
        const calc::OddsFormat format = oddsFormat();
        const bool comma = format == calc::OddsFormat::HongKong || format == calc::OddsFormat::Malay
            || format == calc::OddsFormat::Indonesian;
        for (Row& row : rows_)
            row.odds->setCommaIsDecimal(comma);
    });
    // activated fires for a user's choice alone, so a format set by code does not count as an
    // edit. On a pick, currentIndexChanged comes first, and the comma rule is in place before
    // marketEdited runs.
    connect(ui_->MW_OddsFormat, &QComboBox::activated, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_BaseCurrency, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    auto* target = ui_->MW_Target;
    target->setKind(MultiwayEdit::Kind::Number);
    target->setKeyFilter([target](QChar& key) { filterAmountKey(target, key, 10, false); });
    connect(target, &QLineEdit::textEdited, this, [this] { guarded([this] { marketEdited(); }); });
    connect(ui_->MW_Alternatives, &QTableWidget::itemSelectionChanged, this, [this] {
        // selectedRows() lists rows selected in full, which with one column means any selected
        // cell. An empty list, as when the selection is cleared, is ignored.
        const QModelIndexList rows = ui_->MW_Alternatives->selectionModel()->selectedRows();
        // The row number is copied before the call, so the handler does not depend on the
        // selection staying as it is.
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

    // On many keyboards plus is Shift with the equals key, so Ctrl with either adds a row. The
    // shortcuts press the button instead of calling addRow, so they do nothing while it is
    // disabled.
    const QKeySequence adds[] = {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    for (const QKeySequence& keys : adds)
        connect(new QShortcut(keys, this), &QShortcut::activated, ui_->MW_AddRow, &QPushButton::click);
    // Pressing the button here too keeps the shortcut bound to the button's enabled state.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), this), &QShortcut::activated, ui_->MW_RemoveRow,
        &QPushButton::click);
}

void MultiwayWindow::setStayOnTop(bool onTop)
{
    // Once a native window exists the flag is set on it directly, because setWindowFlag would hide
    // the widget and it would have to be shown again. Before that there is no handle, and the
    // widget's own flag is used when the window is created. The other flags are preserved both
    // ways.
    if (QWindow* handle = windowHandle())
        handle->setFlags(onTop ? handle->flags() | Qt::WindowStaysOnTopHint : handle->flags() & ~Qt::WindowStaysOnTopHint);
    else
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void MultiwayWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    // This must be read before show(), after which the window counts as visible. A window that is
    // already open keeps its position and focus.
    const bool opening = !isVisible();
    // The place is set before show(), so the window does not appear in one spot and jump to
    // another.
    if (opening)
        placeOnMainWindowScreen();
    show();
    if (opening)
        focusFirstPrice();
    // raise() brings the window above its siblings, and activateWindow() asks for the keyboard
    // focus; neither does the other's work.
    raise();
    activateWindow();
}

void MultiwayWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The geometry is kept when the window is hidden, as its last place on screen. If it is
    // minimized at that moment, the place stored earlier is left alone.
    if (!isMinimized())
        closedPlace_ = geometry();
}
