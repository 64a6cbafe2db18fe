/*
 * Shows the stored trades page by page, with the selected trade's legs, money figures and two
 * profit charts, and lets the user settle, record bookmaker money, import and export. The filter
 * fields go through readFilter to showTrades, which resets TradeTableModel; the row made current
 * brings its legs through showLegs and LegTableModel. Settlements, bookmakers and movements go
 * through change, which reloads on success. A reload shows the trades first and the figures on a
 * later turn of the event loop. The store is asked for at each use and may be missing.
 */
#include "window_placement.h"
#include "history_window.h"
#include "log_import.h"
#include "log_import_run.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using storage::LegResult;

namespace {

// The order is the order on screen. The names in TradeTableModel::headerData are indexed by these
// values, so a new column needs a name at the same place, a case in data() and a position before
// kColumns, which serves as the count.
enum Column { kSaved, kTitle, kLegs, kStaked, kStatus, kProfit, kColumns };
// Tied to the names in LegTableModel::headerData and the cases of cell() in the same way;
// kLegColumns must stay last, as it is the number of columns.
enum LegColumn {
    kLegPosition,
    kLegDescription,
    kLegOn,
    kLegSide,
    kLegPrice,
    kLegCommission,
    kLegKind,
    kLegStake,
    kLegBookmaker,
    kLegResult,
    kLegProfit,
    kLegColumns
};

// Turns "2026-12-13T21:05:31" into "2026-12-13 21:05:31", the form the Saved column's width is
// measured for. A trade with no time shows "?".
QString savedText(const QString& iso)
{
    QString text = iso;
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// The base currency as the calculator windows write money: "$" before the
// amount, a minus after it.
QString moneyText(qint64 cents, const QString& currency = QString())
{
    // This value is a marker and not an amount, so it has to be caught before the cents are
    // formatted. The charts test for it too.
    if (cents == storage::kTooLargeCents)
        return QStringLiteral("too large to show");
    return (currency.isEmpty() ? QStringLiteral("$") : currency) + storage::centsText(cents);
}

// A missing amount gives an empty cell, which keeps it apart from a real zero.
QString optionalMoney(const std::optional<qint64>& cents, const QString& currency = QString())
{
    return cents ? moneyText(*cents, currency) : QString();
}

// A leg's money as its row wrote it: its currency's sign before the amount
// ("€50.00"), or its code and a space ("CHF 50.00").
QString legMoney(qint64 cents, const storage::LegRecord& leg)
{
    // Only the sign is wanted from the stake text here; the amount shown is the one passed in, so
    // a profit gets the same sign as its stake.
    QString sign;
    storage::amountCents(leg.stakeText, &sign);
    // Without a sign in the text, a leg that has a rate takes its currency's code. One without a
    // rate leaves the sign empty, and moneyText then puts "$".
    if (sign.isEmpty())
        sign = leg.rate.isEmpty() ? QString() : leg.currency;
    // A sign of several letters needs a space before the figures: "CHF" becomes "CHF 50.00". "€"
    // is a single character and "A$" is not all letters, so both stay against the amount.
    if (sign.size() > 1 && std::all_of(sign.begin(), sign.end(), [](QChar c) { return c.isLetter(); }))
        sign += QLatin1Char(' ');
    return moneyText(cents, sign);
}

constexpr int kDateLength = 10; // yyyy-mm-dd

// A day as the date fields take it: yyyy-mm-dd, and a day of the calendar.
std::optional<QDate> typedDate(const QString& text)
{
    // The form alone is not enough: "2026-02-30" matches it and is then turned down by isValid,
    // while "2026-2-3" fails here for want of its zeros. Static, so the pattern is built once.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

} // namespace

// Starts the list again for a store and filter. A null store is allowed and leaves an empty list
// that asks for nothing. The first fetch has to wait until endResetModel, because fetchMore
// announces its own inserted rows and the two notices must not be nested.
void TradeTableModel::reset(const storage::TradeStore* store, const storage::TradeFilter& filter)
{
    beginResetModel();
    store_ = store;
    filter_ = filter;
    rows_.clear();
    more_ = store_ != nullptr;
    endResetModel();
    // The first page at once: the newest trades are what the user wants.
    if (more_)
        fetchMore({});
}

// The number of rows fetched so far, not of the trades that match. A valid parent means a child of
// a cell, and a flat table has none.
int TradeTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TradeTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

QVariant TradeTableModel::data(const QModelIndex& index, int role) const
{
    // The row is checked as well as the index, since a row number past the fetched trades would
    // read beyond the list.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const storage::StoredTrade& t = rows_[index.row()];
    if (role == Qt::TextAlignmentRole && (index.column() == kStaked || index.column() == kProfit))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case kSaved:
        return savedText(t.savedAt);
    case kTitle:
        // An untitled trade goes by its window's name, so the row still has something to be known
        // by.
        return t.title.isEmpty() ? t.window : t.title;
    case kLegs:
        return t.legsText;
    case kStaked:
        // An entry without legs is a comment: its stake stays blank where "$0.00" would look like
        // a trade, and the status column says "comment".
        return t.legCount ? moneyText(t.stakedCents) : QString();
    case kStatus:
        return t.legCount ? t.status : QStringLiteral("comment");
    case kProfit:
        return optionalMoney(t.profitCents);
    default:
        return {};
    }
}

QVariant TradeTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {"Saved", "Title", "Legs", "Staked", "Status", "Profit"};
    // A section outside the columns gives an empty value and never reaches the array.
    return section >= 0 && section < kColumns ? QString::fromLatin1(names[section]) : QVariant();
}

// The view asks this as the user scrolls and calls fetchMore while it is true.
bool TradeTableModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

// Appends the next page. The number of rows already held is the offset of the next read, so rows_
// must hold the trades in the store's order with none left out.
void TradeTableModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !store_ || !more_)
        return;
    const QList<storage::StoredTrade> page = store_->trades(filter_, kPage, static_cast<int>(rows_.size()));
    // A full page means there may be another. With exactly two full pages of trades, a third read
    // comes back empty and ends it. A failed read also ends it, or the view would ask for the same
    // page again and again.
    more_ = page.size() == kPage && store_->lastError().isEmpty();
    if (!store_->lastError().isEmpty())
        Q_EMIT readFailed(store_->lastError());
    // An empty page has no last row to announce: beginInsertRows would be given a range that ends
    // before it starts.
    if (page.isEmpty())
        return;
    beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows_.size() + page.size() - 1));
    rows_ += page;
    endInsertRows();
}

// Points the model at another trade and drops the pages and the failure of the last one. The count
// is read now, the legs as rows are asked for. showLegs passes no store when no trade is selected,
// which leaves the table empty.
void LegTableModel::reset(const storage::TradeStore* store, qint64 tradeId)
{
    beginResetModel();
    store_ = store;
    tradeId_ = tradeId;
    pages_.clear();
    failed_ = false;
    count_ = store_ && tradeId_ ? store_->legCount(tradeId_) : 0;
    // Copied now, because a later read may change the store's error before it is reported below.
    QString error = store_ ? store_->lastError() : QString();
    if (!error.isEmpty()) {
        // After a failed count no row may be offered, as no page could fill it.
        count_ = 0;
        failed_ = true;
    }
    // The reset is closed before the failure is told or a page is read, so whoever answers the
    // signal finds a model in order.
    endResetModel();
    if (!error.isEmpty())
        Q_EMIT readFailed(error);
    else if (count_ > 0)
        leg(0); // the first page at once, its failure told as any page's
}

// Gives the leg of a row, reading its page if it is not held, or null for a row out of range or
// one that cannot be read. The pointer leads into a held page: it is good until that page is
// dropped or the model is reset, so use it before asking for other rows.
const storage::StoredLeg* LegTableModel::leg(int row) const
{
    if (row < 0 || row >= count_ || !store_)
        return nullptr;
    // If a page were 100 rows, row 250 would be page 2, place 50.
    const int page = row / kPage;
    const int at = row % kPage;
    for (qsizetype i = 0; i < pages_.size(); ++i) {
        if (pages_[i].first != page)
            continue;
        // The page just used goes to the end of the list. The front is then the one unused for
        // longest, which is the one dropped when room is needed.
        if (i + 1 != pages_.size())
            pages_.move(i, pages_.size() - 1);
        const QList<storage::StoredLeg>& legs = pages_.back().second;
        // A page can hold fewer legs than the count promised; such a row is null and shows blank.
        return at < legs.size() ? &legs[at] : nullptr;
    }
    // Checked after the held pages, so what was read before a failure still shows. No new page is
    // read until the next reset.
    if (failed_)
        return nullptr;
    QList<storage::StoredLeg> legs = store_->legPage(tradeId_, kPage, page * kPage);
    if (!store_->lastError().isEmpty()) {
        // Once: a damaged page would otherwise be read again at every paint.
        failed_ = true;
        const QString error = store_->lastError();
        auto* self = const_cast<LegTableModel*>(this);
        // Queued, because this may run while a view is painting or measuring, and the answer to
        // the signal changes widgets. The text is captured by value, since the store may have
        // another error by then. With the model as context, the call is dropped if the model is
        // gone.
        QMetaObject::invokeMethod(self, [self, error] { Q_EMIT self->readFailed(error); }, Qt::QueuedConnection);
        return nullptr;
    }
    // Room is made before the new page is added, so the number held stays within kPagesHeld
    // however long the trade is.
    if (pages_.size() >= kPagesHeld)
        pages_.removeFirst();
    pages_.append({page, std::move(legs)});
    const QList<storage::StoredLeg>& held = pages_.back().second;
    return at < held.size() ? &held[at] : nullptr;
}

// The text of one cell, used by data() for the view and by legRows(). A leg that cannot be read
// gives an empty text.
QString LegTableModel::cell(int row, int column) const
{
    const storage::StoredLeg* leg = this->leg(row);
    if (!leg)
        return {};
    const storage::StoredLeg& l = *leg;
    switch (column) {
    case kLegPosition:
        return QString::number(l.position);
    case kLegDescription:
        return l.leg.description;
    case kLegOn:
        // The outcome is the description unless an "on" text named it.
        return l.leg.outcome == l.leg.description ? QString() : l.leg.outcome;
    case kLegSide:
        return l.leg.side;
    case kLegPrice:
        return l.leg.priceText;
    case kLegCommission:
        // The percent sign goes on only where there is a commission, so an empty one does not show
        // as a lone "%".
        return l.leg.commission.isEmpty() ? QString() : l.leg.commission + QLatin1Char('%');
    case kLegKind:
        return l.leg.kind + (l.leg.stakeReturned ? QStringLiteral(", stake returned") : QString())
            + (l.leg.fixed ? QStringLiteral(", fixed") : QString());
    case kLegStake:
        return legMoney(l.leg.stakeCents, l.leg);
    case kLegBookmaker:
        return l.bookmaker;
    case kLegResult:
        return storage::resultName(l.result);
    case kLegProfit:
        // Blank while the leg has no profit worked out; otherwise written with the sign of the
        // leg's own stake.
        return l.profitCents ? legMoney(*l.profitCents, l.leg) : QString();
    default:
        return {};
    }
}

// The full number of legs, read at reset, unlike the trade table's count of fetched rows. The
// scroll bar is right from the start and pages are read as rows come into view.
int LegTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

int LegTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kLegColumns; }

QVariant LegTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cell(index.row(), index.column());
}

QVariant LegTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const names[] = {
        "#", "Description", "On", "Side", "Price", "Commission", "Kind", "Stake", "Bookmaker", "Result", "Profit"};
    return section >= 0 && section < kLegColumns ? QString::fromLatin1(names[section]) : QVariant();
}

// Builds the widgets and their connections, and reads no trades: that waits for showAndRaise.
// Qt::Window makes it a window of its own although it has a parent, which still owns it. The store
// comes as a function, called afresh at each use, and its result may be null. The log path may be
// empty.
HistoryWindow::HistoryWindow(
    Desktop& desktop, std::function<storage::TradeStore*(QString*)> store, QString logPath, QWidget* parent)
    : QWidget(parent, Qt::Window), desktop_(desktop), store_(std::move(store)), logPath_(std::move(logPath))
{
    setObjectName(QStringLiteral("TH_Window"));
    setWindowTitle(QStringLiteral("Trade history"));
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    // The slot is a template parameter, so a button can take either a member function or a lambda.
    const auto button = [this, &named](const char* name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        named(b, name);
        // Some styles fit a long label with no margin, touching the frame.
        QString shown = text;
        // The "&" marks the shortcut letter and is not drawn, so it must not count towards the
        // width.
        shown.remove(QLatin1Char('&'));
        // At least the label with the width of an M on each side: a label of 100 pixels and an M
        // of 12 ask for 124. A larger size hint of the style wins.
        b->setMinimumWidth(std::max(b->sizeHint().width(),
            b->fontMetrics().horizontalAdvance(shown) + 2 * b->fontMetrics().horizontalAdvance(QLatin1Char('M'))));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };

    filterText_ = new QLineEdit(this);
    named(filterText_, "TH_Filter");
    filterText_->setPlaceholderText(QStringLiteral("Title, note, leg or bookmaker"));
    from_ = new QLineEdit(this);
    named(from_, "TH_From");
    from_->setPlaceholderText(QStringLiteral("from yyyy-mm-dd"));
    to_ = new QLineEdit(this);
    named(to_, "TH_To");
    to_->setPlaceholderText(QStringLiteral("to yyyy-mm-dd"));
    const auto calendarButton = [this, &named](QLineEdit* field, const char* name, const QString& hint) {
        auto* b = new QToolButton(this);
        named(b, name);
        b->setText(QStringLiteral("..."));
        b->setToolTip(hint);
        // The button's face says only "...", which tells a screen reader nothing, so the hint is
        // its name as well.
        b->setAccessibleName(hint);
        connect(b, &QToolButton::clicked, this, [this, field, b] { pickDate(field, b); });
        return b;
    };
    auto* fromCalendar = calendarButton(from_, "TH_FromCalendar", QStringLiteral("Pick the first day from a calendar"));
    auto* toCalendar = calendarButton(to_, "TH_ToCalendar", QStringLiteral("Pick the last day from a calendar"));
    status_ = new QComboBox(this);
    named(status_, "TH_Status");
    // The first entry must stay first: readFilter takes index 0 as no filter on status. The others
    // are handed to the store's filter as they are written here, so their wording is more than a
    // label.
    status_->addItems({QStringLiteral("All"), QStringLiteral("open"), QStringLiteral("settled"), QStringLiteral("void")});
    auto* filters = new QHBoxLayout;
    auto* findLabel = new QLabel(QStringLiteral("&Find:"), this);
    findLabel->setBuddy(filterText_);
    filters->addWidget(findLabel);
    filters->addWidget(filterText_, 3);
    filters->addWidget(from_, 1);
    filters->addWidget(fromCalendar);
    filters->addWidget(to_, 1);
    filters->addWidget(toCalendar);
    filters->addWidget(status_);

    model_ = new TradeTableModel(this);
    // The model's signal says a read went wrong; the path and the error are taken from the store
    // itself.
    connect(model_, &TradeTableModel::readFailed, this, [this] { sayReadError(store_(nullptr)); });
    table_ = new QTableView(this);
    named(table_, "TH_Table");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    // With a fixed height no row has to be measured, which would mean asking the model for its
    // cells.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionResizeMode(kLegs, QHeaderView::Stretch);
    table_->setWordWrap(false);
    // Measured once: sizing to contents would read every fetched row.
    table_->setColumnWidth(kSaved, fontMetrics().horizontalAdvance(QStringLiteral("2026-12-13 21:05:31")) + 16);
    table_->setColumnWidth(kTitle, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 16);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);

    legModel_ = new LegTableModel(this);
    // The error comes with the signal here, as it arrives queued and the store may have read
    // something else since. The store is asked just for its path.
    connect(legModel_, &LegTableModel::readFailed, this, [this](const QString& error) {
        if (const storage::TradeStore* s = store_(nullptr))
            sayReadFailure(s->path(), error);
    });
    legs_ = new QTableView(this);
    named(legs_, "TH_Legs");
    legs_->setModel(legModel_);
    legs_->setSelectionBehavior(QAbstractItemView::SelectRows);
    legs_->setSelectionMode(QAbstractItemView::SingleSelection);
    legs_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    legs_->setWordWrap(false);
    legs_->verticalHeader()->hide();
    legs_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The columns are fitted once for each trade (sizeLegColumns); the
    // description gets the rest of the width.
    legs_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    legs_->horizontalHeader()->setSectionResizeMode(kLegDescription, QHeaderView::Stretch);
    // Limits how many rows are measured when a column is fitted. Without a limit near one page,
    // fitting the columns of a long trade would read page after page of it.
    legs_->horizontalHeader()->setResizeContentsPrecision(LegTableModel::kPage);
    // Room for the header, four rows, the frame and the sideways scroll bar. With a header of 24,
    // rows of 30, a frame of 1 and a bar of 16 that is 24 + 120 + 2 + 16 = 162 pixels.
    legs_->setMinimumHeight(legs_->horizontalHeader()->sizeHint().height() + 4 * legs_->verticalHeader()->defaultSectionSize()
        + 2 * legs_->frameWidth() + legs_->horizontalScrollBar()->sizeHint().height());

    auto* settle = new QHBoxLayout;
    settle->addWidget(button("TH_Won", QStringLiteral("This leg's outcome &won"), &HistoryWindow::settleWinner));
    settle->addWidget(button("TH_HalfWon", QStringLiteral("Leg half won"), [this] { setLegResult(LegResult::HalfWon); }));
    settle->addWidget(button("TH_HalfLost", QStringLiteral("Leg half lost"), [this] { setLegResult(LegResult::HalfLost); }));
    settle->addWidget(button("TH_VoidLeg", QStringLiteral("&Void leg"), [this] { setLegResult(LegResult::Void); }));
    settle->addWidget(button("TH_VoidTrade", QStringLiteral("Void &trade"), &HistoryWindow::voidTrade));
    settle->addWidget(button("TH_Undo", QStringLiteral("&Undo settlement"), &HistoryWindow::undoSettlement));
    settle->addStretch();
    // Lines (handicaps, totals, double chances) settle by the final score.
    const auto goals = [this, &named](const char* name, const QString& hint) {
        auto* field = new QLineEdit(this);
        named(field, name);
        // Keeps the field to whole numbers from 0 to 99. It may still be empty, which
        // settleByScore checks for itself.
        field->setValidator(new QIntValidator(0, 99, field));
        field->setPlaceholderText(hint);
        field->setMaximumWidth(field->fontMetrics().horizontalAdvance(hint) + 16);
        return field;
    };
    scoreHome_ = goals("TH_ScoreHome", QStringLiteral("home"));
    scoreAway_ = goals("TH_ScoreAway", QStringLiteral("away"));
    auto* scoreLabel = new QLabel(QStringLiteral("Final &score:"), this);
    scoreLabel->setBuddy(scoreHome_);
    auto* score = new QHBoxLayout;
    score->addWidget(scoreLabel);
    score->addWidget(scoreHome_);
    score->addWidget(new QLabel(QStringLiteral("-"), this));
    score->addWidget(scoreAway_);
    score->addWidget(button("TH_SettleScore", QStringLiteral("Settle every leg by the s&core"), &HistoryWindow::settleByScore));
    score->addStretch();

    bookmaker_ = new QLineEdit(this);
    named(bookmaker_, "TH_Bookmaker");
    bookmaker_->setPlaceholderText(QStringLiteral("Bookmaker of the leg"));
    moveBookmaker_ = new QLineEdit(this);
    named(moveBookmaker_, "TH_MoveBookmaker");
    moveBookmaker_->setPlaceholderText(QStringLiteral("Bookmaker"));
    moveAmount_ = new QLineEdit(this);
    named(moveAmount_, "TH_MoveAmount");
    moveAmount_->setPlaceholderText(QStringLiteral("Amount"));
    auto* books = new QHBoxLayout;
    books->addWidget(bookmaker_, 2);
    books->addWidget(button("TH_SetBookmaker", QStringLiteral("Set &bookmaker"), &HistoryWindow::setBookmaker));
    books->addSpacing(16);
    books->addWidget(moveBookmaker_, 2);
    books->addWidget(moveAmount_, 1);
    books->addWidget(button("TH_Deposit", QStringLiteral("&Deposit"), [this] { moveMoney(true); }));
    books->addWidget(button("TH_Withdraw", QStringLiteral("W&ithdraw"), [this] { moveMoney(false); }));

    exportFile_ = new QLineEdit(this);
    named(exportFile_, "TH_ExportFile");
    // Suggests trades.csv beside the log. Without a log path there is no folder to go by and the
    // field starts empty.
    if (!logPath_.isEmpty())
        exportFile_->setText(QFileInfo(logPath_).dir().filePath(QStringLiteral("trades.csv")));
    auto* files = new QHBoxLayout;
    files->addWidget(importButton_ = button("TH_Import", QStringLiteral("Import trade &log..."), &HistoryWindow::importLog));
    // While an import runs: how far it has read, and a way to stop it.
    importProgress_ = new QProgressBar(this);
    named(importProgress_, "TH_ImportProgress");
    // Thousandths of the file and not its size: the import reports 64-bit amounts, while a
    // progress bar counts in int.
    importProgress_->setRange(0, 1000);
    importProgress_->hide();
    files->addWidget(importProgress_, 1);
    // Only asks the run to stop. The bar and this button go away when the run reports that it has
    // finished, as after a whole import.
    files->addWidget(importCancel_ = button("TH_ImportCancel", QStringLiteral("Cancel import"), [this] {
        if (import_)
            import_->cancel();
    }));
    importCancel_->hide();
    files->addSpacing(16);
    files->addWidget(exportFile_, 1);
    files->addWidget(button("TH_Export", QStringLiteral("&Export CSV..."), &HistoryWindow::exportCsv));
    // Enter in the field exports to the file typed there, without the dialog.
    connect(exportFile_, &QLineEdit::returnPressed, this, [this] { exportTo(exportFile_->text().trimmed()); });

    figures_ = new QLabel(this);
    figures_->setTextFormat(Qt::PlainText);
    named(figures_, "TH_Figures");
    figures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Seven columns: the labels below and the cells built in showFigures follow the same order and
    // must change together.
    balances_ = new QTableWidget(0, 7, this);
    named(balances_, "TH_Balances");
    balances_->setHorizontalHeaderLabels({QStringLiteral("Bookmaker"), QStringLiteral("Deposits"),
        QStringLiteral("Withdrawals"), QStringLiteral("Staked"), QStringLiteral("Realised"), QStringLiteral("Return"), QStringLiteral("Balance")});
    balances_->verticalHeader()->hide();
    balances_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fitted to the headers and figures, scrolling when narrow: stretched
    // columns cut both.
    balances_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    balances_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The least width is that of all headers side by side, with the frame and the upright scroll
    // bar, so that no header is cut at the smallest size.
    int headersWidth = 2 * balances_->frameWidth() + balances_->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < balances_->columnCount(); ++c)
        headersWidth += balances_->horizontalHeader()->sectionSizeHint(c);
    balances_->setMinimumWidth(headersWidth);
    balances_->setSelectionBehavior(QAbstractItemView::SelectRows);
    balances_->setSelectionMode(QAbstractItemView::SingleSelection);

    cumulative_ = new QChartView(this);
    named(cumulative_, "TH_CumulativeChart");
    cumulative_->setRenderHint(QPainter::Antialiasing);
    cumulative_->setMinimumSize(300, 220);
    months_ = new QChartView(this);
    named(months_, "TH_MonthChart");
    months_->setRenderHint(QPainter::Antialiasing);
    months_->setMinimumSize(300, 220);
    // Made once and given new data at each change: a new chart costs more
    // than a click may take.
    auto* chart = new QChart;
    chart->legend()->hide();
    line_ = new QLineSeries(chart);
    line_->setName(QStringLiteral("Cumulative realised profit"));
    // The value of a single day's point sits above it, past the plot's edge
    // when the point tops the range.
    line_->setPointLabelsClipping(false);
    // The series and the axes have to be in the chart before they are attached to each other, so
    // the order of these calls matters. The chart then owns them, and line_ and the axes are kept
    // just to be given new data.
    chart->addSeries(line_);
    timeAxis_ = new QDateTimeAxis(chart);
    chart->addAxis(timeAxis_, Qt::AlignBottom);
    line_->attachAxis(timeAxis_);
    moneyAxis_ = new QValueAxis(chart);
    moneyAxis_->setLabelFormat(QStringLiteral("$%.2f"));
    chart->addAxis(moneyAxis_, Qt::AlignLeft);
    line_->attachAxis(moneyAxis_);
    // A view starts with a chart of its own, which setChart lets go of
    // without deleting.
    QChart* placeholder = cumulative_->chart();
    cumulative_->setChart(chart);
    delete placeholder;
    auto* monthChart = new QChart;
    monthChart->legend()->hide();
    monthBars_ = new QBarSet(QStringLiteral("Profit"), monthChart);
    auto* bars = new QBarSeries(monthChart);
    bars->append(monthBars_);
    monthChart->addSeries(bars);
    monthAxis_ = new QBarCategoryAxis(monthChart);
    // As with the line chart: series and axis are added first and attached after. The series holds
    // the one set of bars, which showCharts refills.
    monthChart->addAxis(monthAxis_, Qt::AlignBottom);
    bars->attachAxis(monthAxis_);
    monthMoneyAxis_ = new QValueAxis(monthChart);
    monthMoneyAxis_->setLabelFormat(QStringLiteral("$%.2f"));
    monthChart->addAxis(monthMoneyAxis_, Qt::AlignLeft);
    bars->attachAxis(monthMoneyAxis_);
    placeholder = months_->chart();
    months_->setChart(monthChart);
    delete placeholder;
    auto* charts = new QHBoxLayout;
    charts->addWidget(cumulative_);
    charts->addWidget(months_);

    message_ = new QLabel(this);
    named(message_, "TH_Message");
    // Names and descriptions the user typed are shown as typed, never as
    // markup.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* upper = new QWidget(this);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addLayout(filters);
    upperLayout->addWidget(table_, 3);
    upperLayout->addWidget(legs_, 1);
    upperLayout->addLayout(settle);
    upperLayout->addLayout(score);
    upperLayout->addLayout(books);
    upperLayout->addLayout(files);
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QGridLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(figures_, 0, 0);
    lowerLayout->addWidget(balances_, 1, 0);
    lowerLayout->addLayout(charts, 0, 1, 2, 1);
    lowerLayout->setColumnStretch(1, 2);
    lowerLayout->setColumnStretch(0, 1);
    // The user can share the height between the trades above and the figures below; both halves
    // grow alike when the window does.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(upper);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    // On a screen smaller than the window's least size (a large scale on a
    // small screen) every control stays reachable by scrolling.
    content_ = new QWidget;
    QWidget* content = content_;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(splitter, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("TH_Scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    // Outside the scroll area, so a message is in view wherever the user has scrolled to.
    layout->addWidget(message_);

    // A page of rows answers within a key press, so every change filters.
    // Keys typed faster than a filter answers are filtered once, for the
    // text they leave.
    connect(filterText_, &QLineEdit::textChanged, this, [this] {
        if (filterPending_)
            return;
        filterPending_ = true;
        QTimer::singleShot(0, this, [this] {
            filterPending_ = false;
            applyFilter();
        });
    });
    // Unlike the text these filter straight away: until a date is whole readFilter refuses it, so
    // most keys cost no read.
    for (QLineEdit* field : {from_, to_})
        connect(field, &QLineEdit::textChanged, this, &HistoryWindow::applyFilter);
    // A date typed short is named once the user leaves it or presses Enter.
    for (QLineEdit* field : {from_, to_})
        connect(field, &QLineEdit::editingFinished, this, [this] {
            storage::TradeFilter unused;
            readFilter(&unused, true);
        });
    connect(status_, &QComboBox::currentIndexChanged, this, &HistoryWindow::applyFilter);
    // The selection model belongs to the model set on the table above. Another setModel call would
    // bring a new one without this connection, which is why the lists are reset in place and not
    // replaced.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistoryWindow::showLegs);
    connect(balances_, &QTableWidget::currentCellChanged, this, &HistoryWindow::showCharts);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    resize(1000, 720);
}

HistoryWindow::~HistoryWindow()
{
    // A date field that has the focus when the window goes ends its editing
    // then, after this window's own part is gone.
    for (QLineEdit* field : {from_, to_})
        disconnect(field, nullptr, this, nullptr);
}

// For actions of the user: says why when the store cannot be had, and returns null. Calls that
// merely refresh something use store_(nullptr), which stays silent and leaves the present message
// alone.
storage::TradeStore* HistoryWindow::store()
{
    QString error;
    storage::TradeStore* s = store_(&error);
    if (!s)
        say(error, true);
    return s;
}

// Opens the window or brings it forward. The size and place are set at the first opening only, so
// later openings keep what the user made of them.
void HistoryWindow::showAndRaise()
{
    if (isMinimized())
        showNormal();
    // Has to be read before show(). A window already open is raised without reading its trades
    // again.
    const bool opening = !isVisible();
    if (opening && !placed_) {
        // Wholly on the main window's screen, whatever its scale.
        placed_ = true;
        // Wide enough for every control without scrolling sideways, where
        // the screen has room, a scroll bar up and down included.
        ensurePolished();
        const QSize content = content_->minimumSizeHint()
            + QSize(2 * layout()->contentsMargins().left() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2, 0);
        placeInMiddleOfOwnersScreen(this, QSize(1000, 720).expandedTo(minimumSizeHint()).expandedTo(QSize(content.width(), 0)));
    }
    show();
    if (opening)
        reload();
    raise();
    activateWindow();
}

void HistoryWindow::reload()
{
    // While a date cannot be read the rows keep the filter last applied.
    storage::TradeFilter filter;
    showTrades(readFilter(&filter, false) ? filter : appliedFilter_);
    // The figures read every leg: the newest trades are shown first.
    QTimer::singleShot(0, this, &HistoryWindow::showFigures);
}

// Shows the trades for the fields as they stand. While a date cannot be read, the rows on screen
// are left as they are.
void HistoryWindow::applyFilter()
{
    storage::TradeFilter filter;
    if (readFilter(&filter, false))
        showTrades(filter);
}

// Fills the filter from the fields and returns false while a date cannot be read. The filter may
// then be half filled, so callers must not use it. dateFinished tells that the user has left the
// field, which makes a short date worth a message.
bool HistoryWindow::readFilter(storage::TradeFilter* filter, bool dateFinished)
{
    const auto readBound = [&](const QLineEdit* field, QDate* bound) {
        const QString text = field->text().trimmed();
        // An empty field is no bound: the filter's date stays as the caller made it.
        if (text.isEmpty())
            return true;
        if (const auto date = typedDate(text)) {
            *bound = *date;
            return true;
        }
        // A date being typed is not refused until it is as long as a whole
        // one, or the user leaves the field.
        if (dateFinished || text.size() >= kDateLength) {
            dateProblem_ = QStringLiteral("The date %1 cannot be read: type it as yyyy-mm-dd.").arg(text);
            say(dateProblem_, true);
        } else {
            clearDateProblem();
        }
        return false;
    };
    // The second date is not looked at when the first one fails, so one message at a time is
    // given.
    if (!readBound(from_, &filter->from) || !readBound(to_, &filter->to))
        return false;
    clearDateProblem();
    filter->text = filterText_->text();
    filter->status = status_->currentIndex() > 0 ? status_->currentText() : QString();
    return true;
}

void HistoryWindow::clearDateProblem()
{
    // Only the date's own message: another may have come since.
    if (!dateProblem_.isEmpty() && message_->text() == dateProblem_)
        say(QString(), false);
    dateProblem_.clear();
}

void HistoryWindow::showTrades(const storage::TradeFilter& filter)
{
    appliedFilter_ = filter;
    // Read before the reset, which clears the table's current row.
    const qint64 selected = selectedTradeId();
    model_->reset(store(), filter);
    // The trade is found again by its id, as its row may have moved. The rows at hand are those of
    // the first page; a trade further down is not found and the first row is selected instead.
    for (int row = 0; row < model_->rowCount(); ++row)
        if (model_->trade(row).id == selected)
            table_->selectRow(row);
    if (!table_->currentIndex().isValid() && model_->rowCount() > 0)
        table_->selectRow(0);
    // Needed although selecting a row already does this: an empty list selects nothing, no signal
    // comes, and the legs of the trade shown before would stay.
    showLegs();
}

// Opens a calendar for one date field, on the day typed there if it can be read. The popup deletes
// itself when it closes, so a new one is made each time.
void HistoryWindow::pickDate(QLineEdit* field, QWidget* button)
{
    auto* popup = new QCalendarWidget(this);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setObjectName(field->objectName() + QStringLiteral("Popup"));
    popup->setGridVisible(true);
    if (const auto date = typedDate(field->text().trimmed()))
        popup->setSelectedDate(*date);
    const auto pick = [field, popup](QDate date) {
        // Setting the text makes the field filter just as typing does. The ISO form is the one
        // typedDate reads back.
        field->setText(date.toString(Qt::ISODate));
        popup->close();
        field->setFocus(Qt::PopupFocusReason);
    };
    // Both signals are needed: clicked comes from the mouse, activated from Enter or a double
    // click.
    connect(popup, &QCalendarWidget::clicked, field, pick);
    connect(popup, &QCalendarWidget::activated, field, pick);
    popup->adjustSize();
    // Below the field, kept on its screen.
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (const QScreen* screen = button->screen()) {
        const QRect area = screen->availableGeometry();
        // Goes above the field when there is no room below. With the field from 976 to 1000 and a
        // popup 200 high, 1200 is past a bottom of 1079, so it starts at 776.
        if (at.y() + popup->height() > area.bottom())
            at.setY(field->mapToGlobal(QPoint(0, 0)).y() - popup->height());
        // On a screen narrower than the popup the right limit would fall left of the left one, and
        // std::clamp needs them in order; the inner max sees to that, and the popup then starts at
        // the left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        at.setY(std::max(at.y(), area.top()));
    }
    popup->move(at);
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

// 0 stands for no trade selected, and the callers test for it. The row is checked against the
// model because the index could be one the list no longer has.
qint64 HistoryWindow::selectedTradeId() const
{
    const QModelIndex current = table_->currentIndex();
    return current.isValid() && current.row() < model_->rowCount() ? model_->trade(current.row()).id : 0;
}

// 0 when no leg is selected or its page cannot be read. This may read a page, as it goes through
// leg().
qint64 HistoryWindow::selectedLegId() const
{
    const QModelIndex current = legs_->currentIndex();
    const storage::StoredLeg* leg = current.isValid() ? legModel_->leg(current.row()) : nullptr;
    return leg ? leg->id : 0;
}

// The place of the leg within its trade, as the "#" column shows it, and not its id: settling a
// winner names the leg this way. 0 means there is none.
int HistoryWindow::selectedLegPosition() const
{
    const QModelIndex current = legs_->currentIndex();
    const storage::StoredLeg* leg = current.isValid() ? legModel_->leg(current.row()) : nullptr;
    return leg ? leg->position : 0;
}

// Brings the legs of the selected trade and fits the columns to them. Runs whenever another trade
// becomes current and at the end of showTrades.
void HistoryWindow::showLegs()
{
    // Taken before the reset, which clears it. The same row is selected again if the trade has it,
    // so with row 3 kept, a trade of two legs falls back to its first.
    const int keepRow = legs_->currentIndex().isValid() ? legs_->currentIndex().row() : -1;
    const qint64 id = selectedTradeId();
    legModel_->reset(id ? store_(nullptr) : nullptr, id);
    sizeLegColumns();
    const int count = legModel_->rowCount();
    if (count > 0)
        legs_->selectRow(keepRow >= 0 && keepRow < count ? keepRow : 0);
}

void HistoryWindow::sizeLegColumns()
{
    // The description is left out because it stretches over what the others leave free.
    for (int column = 0; column < kLegColumns; ++column)
        if (column != kLegDescription)
            legs_->resizeColumnToContents(column);
}

// The one way by which settlements, bookmakers and movements reach the store. The action returns
// false for a failure and may put the reason in the text; an empty reason is told as "Nothing was
// changed.", and the tables are not read again. The action runs before this returns, so the
// callers' lambdas may refer to their locals.
void HistoryWindow::change(const std::function<bool(storage::TradeStore&, QString*)>& action, const QString& done)
{
    storage::TradeStore* s = store();
    if (!s)
        return;
    QString error;
    if (!action(*s, &error)) {
        say(error.isEmpty() ? QStringLiteral("Nothing was changed.") : error, true);
        return;
    }
    // Remembered across the reload, which resets both tables, so the user can go on from the same
    // leg.
    const int legRow = legs_->currentIndex().isValid() ? legs_->currentIndex().row() : -1;
    reload();
    if (legRow >= 0 && legRow < legModel_->rowCount())
        legs_->selectRow(legRow);
    // Said after the reload, because a reload may clear or set the message itself.
    say(done, false);
}

// Passes the trade and the leg's position and not a single leg's id: the leg points out the
// outcome that won, and the store settles by it.
void HistoryWindow::settleWinner()
{
    const qint64 trade = selectedTradeId();
    const int position = selectedLegPosition();
    if (!trade || !position) {
        say(QStringLiteral("Select the trade and the leg whose outcome won."), true);
        return;
    }
    change([&](storage::TradeStore& s, QString* e) { return s.settleWinner(trade, position, e); },
        QStringLiteral("Settled: leg %1's outcome won.").arg(position));
}

void HistoryWindow::settleByScore()
{
    const qint64 trade = selectedTradeId();
    bool homeRead = false, awayRead = false;
    // An empty field fails to convert and is told apart from a typed 0, so a score half filled in,
    // such as "2" and nothing, is refused.
    const int home = scoreHome_->text().trimmed().toInt(&homeRead);
    const int away = scoreAway_->text().trimmed().toInt(&awayRead);
    if (!trade) {
        say(QStringLiteral("Select a trade first."), true);
        return;
    }
    if (!homeRead || !awayRead || home < 0 || away < 0) {
        say(QStringLiteral("Type the final score: the home side's goals and the away side's."), true);
        return;
    }
    change([&](storage::TradeStore& s, QString* e) { return s.settleByScore(trade, home, away, e); },
        QStringLiteral("Settled by the final score %1-%2.").arg(home).arg(away));
}

// Sets one leg's result by its id and leaves working out the rest to the store. The half results
// and a void leg come this way.
void HistoryWindow::setLegResult(LegResult result)
{
    const qint64 leg = selectedLegId();
    if (!leg) {
        say(QStringLiteral("Select a leg first."), true);
        return;
    }
    // The message is put together before the change runs, so it names the leg that was selected
    // when the button was pressed.
    change([&](storage::TradeStore& s, QString* e) { return s.setLegResult(leg, result, e); },
        QStringLiteral("Leg %1: %2.").arg(selectedLegPosition()).arg(storage::resultName(result)));
}

void HistoryWindow::voidTrade()
{
    const qint64 trade = selectedTradeId();
    if (!trade) {
        say(QStringLiteral("Select a trade first."), true);
        return;
    }
    change([&](storage::TradeStore& s, QString* e) { return s.voidTrade(trade, e); }, QStringLiteral("The trade is void."));
}

void HistoryWindow::undoSettlement()
{
    const qint64 trade = selectedTradeId();
    if (!trade) {
        say(QStringLiteral("Select a trade first."), true);
        return;
    }
    change([&](storage::TradeStore& s, QString* e) { return s.undoSettlement(trade, e); },
        QStringLiteral("The trade is open again."));
}

void HistoryWindow::setBookmaker()
{
    const qint64 leg = selectedLegId();
    if (!leg) {
        say(QStringLiteral("Select a leg first."), true);
        return;
    }
    // An empty name is let through, unlike in moveMoney, and the message then says "no bookmaker".
    const QString name = bookmaker_->text().trimmed();
    change([&](storage::TradeStore& s, QString* e) { return s.setBookmaker(leg, name, e); },
        QStringLiteral("Leg %1 is at %2.").arg(selectedLegPosition()).arg(name.isEmpty() ? QStringLiteral("no bookmaker") : name));
}

void HistoryWindow::moveMoney(bool deposit)
{
    const QString name = moveBookmaker_->text().trimmed();
    // No value when the text is not an amount, which is refused together with 0 and less. The
    // direction is told by the deposit flag, so the amount itself is above 0 both ways.
    const auto cents = storage::amountCents(moveAmount_->text());
    if (name.isEmpty() || !cents || *cents <= 0) {
        say(QStringLiteral("Type a bookmaker and an amount above 0."), true);
        return;
    }
    // The time comes from the desktop and not from the system clock, so a desktop with a set clock
    // decides what is stored. All three texts go into the message in one step, which leaves a "%1"
    // inside a name as typed.
    change([&](storage::TradeStore& s, QString* e) { return s.addMovement(name, deposit, *cents, QString(), e, desktop_.now()); },
        QStringLiteral("%1 of %2 at %3.")
            .arg(deposit ? QStringLiteral("Deposit") : QStringLiteral("Withdrawal"), moneyText(*cents), name));
}

// Reads a trade log into the store through a LogImportRun, which reports progress and its end by
// signals. A second call while one runs does nothing.
void HistoryWindow::importLog()
{
    if (import_ && import_->isRunning())
        return;
    storage::TradeStore* s = store();
    if (!s)
        return;
    if (logPath_.isEmpty()) {
        say(QStringLiteral("There is no trade log to import."), true);
        return;
    }
    // The trade log, unless the user picks another.
    const QString picked = desktop_.chooseFile({QStringLiteral("Import trade log"), QFileInfo(logPath_).absolutePath(),
        QFileInfo(logPath_).fileName(), QStringLiteral("Trade logs (*.txt);;All files (*)"), false});
    if (picked.isEmpty())
        return;
    const QString file = inStoreFolder(picked);
    if (!QFileInfo::exists(file)) {
        say(QStringLiteral("There is no trade log to import at %1.").arg(file), true);
        return;
    }
    // The program's own log: read to its end, its length is the one the
    // next start compares.
    const bool ownLog = QFileInfo(file).canonicalFilePath() == QFileInfo(logPath_).canonicalFilePath();
    // The finished run of an earlier import goes here. A running one never gets this far, as the
    // start of the method returns for it.
    delete import_;
    import_ = new LogImportRun(s->path(), file, ownLog, LogImportRun::Kind::Import, this);
    connect(import_, &LogImportRun::progress, this, [this](qint64 done, qint64 total) {
        // Scaled to the bar's thousand steps: 512 of 2048 gives 250. The value is capped in case
        // more is read than the total told, and an empty file stays at 0 without dividing by it.
        importProgress_->setValue(total > 0 ? static_cast<int>(std::min<qint64>(1000, done * 1000 / total)) : 0);
    });
    connect(import_, &LogImportRun::finished, this,
        [this, file](const storage::ImportReport& report, const QString& error, const QString& notice) {
            importProgress_->hide();
            importCancel_->hide();
            importButton_->setEnabled(true);
            // Before the message is written, as a reload may write one of its own. It is done for
            // a cancelled or failed import too, since entries may have been added by then.
            reload();
            QString text = notice.isEmpty() ? QString() : notice + QLatin1Char(' ');
            // When nothing was read and nothing found damaged, a count of zero entries would only
            // hide the reason, so the error stands alone.
            if (!error.isEmpty() && report.read == 0 && report.unreadable.isEmpty() && report.damaged.isEmpty()) {
                say(text + error, true);
                return;
            }
            text += (report.cancelled ? QStringLiteral("The import was cancelled after %1 entries from %2: %3 added, %4 already in the database.")
                                      : QStringLiteral("Read %1 entries from %2: %3 added, %4 already in the database."))
                        .arg(report.read)
                        .arg(QFileInfo(file).fileName())
                        .arg(report.added)
                        .arg(report.skipped);
            // The list names some of the entries and the counter holds the rest: 20 named and 5
            // more give "Could not read 25", the names, and "and 5 more".
            if (!report.unreadable.isEmpty())
                text += QStringLiteral(" Could not read %1: %2%3.")
                            .arg(report.unreadable.size() + report.moreUnreadable)
                            .arg(report.unreadable.join(QStringLiteral("; ")),
                                report.moreUnreadable > 0 ? QStringLiteral("; and %1 more").arg(report.moreUnreadable) : QString());
            if (!report.damaged.isEmpty())
                text += QLatin1Char(' ') + storage::damagedLinesText(report.damaged, report.moreDamaged);
            if (!error.isEmpty())
                text += QLatin1Char(' ') + error;
            // Shown as a problem if anything was left out, even when other entries were added.
            say(text, !report.unreadable.isEmpty() || !report.damaged.isEmpty() || !error.isEmpty());
        });
    importButton_->setEnabled(false);
    importProgress_->setValue(0);
    importProgress_->show();
    importCancel_->show();
    say(QStringLiteral("Importing %1...").arg(QFileInfo(file).fileName()), false);
    // Last, once the signals are connected and the controls set: however soon the run finishes,
    // its handler finds this state and puts it back.
    import_->start();
}

// Takes a relative name from the folder of the trade database and not from the working directory.
// With the database in /data, "out/../t.csv" becomes /data/t.csv; an absolute path keeps its place
// and is just tidied. Empty stays empty, as it would otherwise turn into the folder itself.
QString HistoryWindow::inStoreFolder(const QString& file) const
{
    if (file.isEmpty())
        return file;
    const QString folder = QFileInfo(storage::tradeDatabasePath(logPath_)).absolutePath();
    return QDir::cleanPath(QDir(folder).absoluteFilePath(file));
}

void HistoryWindow::tell(const QString& text) { say(text, false); }

void HistoryWindow::exportCsv()
{
    // Asked for first, so that no dialog opens when there is nothing to export from.
    if (!store())
        return;
    // The dialog opens on the last file chosen, or trades.csv beside the store.
    const QString typed = exportFile_->text().trimmed();
    const QFileInfo start(inStoreFolder(typed.isEmpty() ? QStringLiteral("trades.csv") : typed));
    const QString picked = desktop_.chooseFile({QStringLiteral("Export trades as CSV"), start.absolutePath(),
        start.fileName(), QStringLiteral("CSV files (*.csv);;All files (*)"), true});
    if (!picked.isEmpty())
        exportTo(picked);
}

// Exports to a typed or picked file. The checks run in order: a store, a name, a target that may
// be written, then the user's word if a file is already there. Each one that fails says so and
// ends the export.
void HistoryWindow::exportTo(const QString& typed)
{
    storage::TradeStore* s = store();
    if (!s)
        return;
    if (typed.isEmpty()) {
        say(QStringLiteral("Type the file to export to."), true);
        return;
    }
    const QString file = inStoreFolder(typed);
    // The full path goes back into the field, so the user sees where a relative name leads and the
    // next dialog opens there.
    exportFile_->setText(file);
    // The log and the database, handed to the check and to the export, so that the program's own
    // files are known as such when a target is judged.
    const storage::OwnFiles own{logPath_, s->path()};
    const storage::ExportTarget target = storage::checkExportTarget(file, own);
    if (!target.writable()) {
        say(storage::exportRefusal(target) + QLatin1Char('.'), true);
        return;
    }
    const bool replace = target.kind == storage::ExportTarget::Kind::Existing;
    // The question is asked for an existing file only, and the answer travels on as replace, so
    // the export knows whether it may overwrite.
    if (replace && !desktop_.askQuestion(QStringLiteral("%1 already exists. Replace it?").arg(file))) {
        say(QStringLiteral("Nothing was exported; %1 is as it was.").arg(file), false);
        return;
    }
    QString error;
    if (!s->exportCsv(file, own, replace, &error))
        say(errorBoxText(error), true);
    else
        say(QStringLiteral("Exported to %1.").arg(file), false);
}

// Works out the totals, fills the table of bookmakers and then draws the charts. It says nothing
// if there is no store, because showTrades has already told that.
void HistoryWindow::showFigures()
{
    storage::TradeStore* s = store_(nullptr);
    if (!s)
        return;
    const storage::Figures f = s->figures();
    // Looked at straight after the figures, before another read can change the store's error. The
    // figures are still shown, and the message says they may be incomplete.
    sayReadError(s);
    const auto percent = f.returnPercent();
    figures_->setText(QStringLiteral("Staked: %1   Realised: %2   Return on staked: %3   Open exposure: %4")
                          .arg(moneyText(f.stakedCents), moneyText(f.realisedCents),
                              percent ? QString::number(*percent, 'f', 2) + QLatin1Char('%') : QStringLiteral("-"),
                              moneyText(f.openExposureCents)));
    // Before the rows change, which asks for the charts of the current row.
    shownFigures_ = f;
    shownBooks_ = f.bookmakers;
    balances_->setRowCount(static_cast<int>(f.bookmakers.size()));
    for (int row = 0; row < f.bookmakers.size(); ++row) {
        const storage::BookmakerFigures& b = f.bookmakers[row];
        const QStringList cells = {b.bookmaker.isEmpty() ? QStringLiteral("(none)") : b.bookmaker,
            moneyText(b.deposits), moneyText(b.withdrawals), moneyText(b.stakedCents), moneyText(b.realisedCents),
            b.returnPercent() ? QString::number(*b.returnPercent(), 'f', 2) + QLatin1Char('%') : QStringLiteral("-"),
            moneyText(b.balanceCents())};
        for (int c = 0; c < cells.size(); ++c)
            balances_->setItem(row, c, new QTableWidgetItem(cells[c]));
    }

    // Called here as well because the table gives no signal when its current cell stays the same,
    // and the charts would then keep the old figures.
    showCharts();
}

// Draws the charts for the bookmaker whose row is current, or for the whole store when there is
// none. Runs after the figures change and when another cell of the balances becomes current.
void HistoryWindow::showCharts()
{
    QList<QPair<QString, qint64>> cumulative = shownFigures_.cumulative;
    QList<QPair<QString, qint64>> byMonth = shownFigures_.byMonth;
    QString where;
    const int row = balances_->currentRow();
    // The rows of the table and shownBooks_ go side by side, so the row number finds the name. No
    // current row is -1.
    if (row >= 0 && row < shownBooks_.size()) {
        storage::TradeStore* s = store_(nullptr);
        if (s) {
            s->profitOverTime(shownBooks_[row].bookmaker, &cumulative, &byMonth);
            sayReadError(s);
            // A chart's title is drawn as HTML: the name is escaped to show
            // as typed.
            where = QStringLiteral(" at ")
                + (shownBooks_[row].bookmaker.isEmpty() ? QStringLiteral("no bookmaker") : shownBooks_[row].bookmaker.toHtmlEscaped());
        }
    }
    // With nothing settled there is nothing to draw: axes would only show
    // a made-up range.
    const QString nothing = QStringLiteral(": no settled trades yet");
    QList<QPointF> points;
    points.reserve(cumulative.size());
    // Starting from 0 keeps the zero line in the chart: points at 20 and 35 give a range from 0 to
    // 35, and a lone loss of 10 gives -10 to 0.
    qreal low = 0, high = 0;
    qint64 lastCents = 0;
    for (const auto& [when, cents] : cumulative) {
        // Such a total has no place on the scale, so its day is left out of the line.
        if (cents == storage::kTooLargeCents)
            continue;
        lastCents = cents;
        const qreal value = static_cast<qreal>(cents) / 100.0;
        // The time axis counts in milliseconds since the epoch. Start of day is used here and for
        // the axis range alike, so points and ticks agree.
        points << QPointF(static_cast<qreal>(QDate::fromString(when, Qt::ISODate).startOfDay().toMSecsSinceEpoch()), value);
        low = qMin(low, value);
        high = qMax(high, value);
    }
    line_->replace(points);
    // A line needs two points to draw anything: a single day is shown as a
    // marked point with its value.
    const bool singleDay = points.size() == 1;
    line_->setPointsVisible(singleDay);
    line_->setPointLabelsVisible(singleDay);
    if (singleDay)
        line_->setPointLabelsFormat(moneyText(lastCents));
    const bool anyDay = !points.isEmpty();
    line_->setVisible(anyDay);
    timeAxis_->setVisible(anyDay);
    moneyAxis_->setVisible(anyDay);
    if (anyDay) {
        const QDate first = QDate::fromString(cumulative.front().first, Qt::ISODate);
        const QDate last = QDate::fromString(cumulative.back().first, Qt::ISODate);
        const qint64 days = first.daysTo(last);
        // Days for a few months of trades, months for longer; a single day
        // gets a day either side so that its ticks differ.
        // A two-digit year reads as a day of the month: years are written in full.
        timeAxis_->setFormat(days > 180 ? QStringLiteral("MMM yyyy") : QStringLiteral("d MMM"));
        // One tick a day up to five: days 1 apart get 2 ticks, 3 apart get 4, and 10 apart are
        // held to 5. A single day gets 3, for itself and the day on either side.
        timeAxis_->setTickCount(days == 0 ? 3 : static_cast<int>(std::clamp<qint64>(days + 1, 2, 5)));
        if (days == 0)
            timeAxis_->setRange(first.addDays(-1).startOfDay(), first.addDays(1).startOfDay());
        else
            timeAxis_->setRange(first.startOfDay(), last.startOfDay());
        // Room above a single point for the value drawn over it.
        if (singleDay)
            high += (high - low) * 0.2;
        // When all values are 0 the two ends would meet, so the range is made one unit high.
        // Rounding to even ticks works on the range just set and has to follow it.
        moneyAxis_->setRange(low, high > low ? high : low + 1);
        moneyAxis_->applyNiceNumbers();
    }
    cumulative_->chart()->setTitle(line_->name() + where + (anyDay ? QString() : nothing));

    QList<qreal> values;
    QStringList monthNames;
    low = 0;
    high = 0;
    for (const auto& [month, cents] : byMonth) {
        // A month too large to show gets a bar of 0 and is not skipped, because bars and month
        // names are matched by their position.
        const qreal value = cents == storage::kTooLargeCents ? 0.0 : static_cast<qreal>(cents) / 100.0;
        values << value;
        low = qMin(low, value);
        high = qMax(high, value);
        // The month comes as "2026-03"; with a first day added it can be read as a date and
        // written as "Mar 2026".
        monthNames << QDate::fromString(month + QStringLiteral("-01"), Qt::ISODate).toString(QStringLiteral("MMM yyyy"));
    }
    // The set of bars is used again at each call, so the old values go first; otherwise the new
    // months would be added behind them.
    monthBars_->remove(0, monthBars_->count());
    monthBars_->append(values);
    monthAxis_->setCategories(monthNames);
    const bool anyMonth = !values.isEmpty();
    monthAxis_->setVisible(anyMonth);
    monthMoneyAxis_->setVisible(anyMonth);
    if (anyMonth) {
        monthMoneyAxis_->setRange(low, high > low ? high : low + 1);
        monthMoneyAxis_->applyNiceNumbers();
    }
    months_->chart()->setTitle(QStringLiteral("Profit by month") + where + (anyMonth ? QString() : nothing));
}

// Tells the store's last read error, if it has one, and returns whether it did. A missing store
// counts as no error here.
bool HistoryWindow::sayReadError(const storage::TradeStore* s)
{
    if (!s || s->lastError().isEmpty())
        return false;
    sayReadFailure(s->path(), s->lastError());
    return true;
}

void HistoryWindow::sayReadFailure(const QString& path, const QString& error)
{
    // Never set aside here: the file opened well and may hold trades the
    // log does not.
    say(QStringLiteral("The trade database %1 could not be read (%2); what is shown may be incomplete.")
            .arg(QDir::toNativeSeparators(path), error),
        true);
}

// Writes the one message line, replacing what stood there. A problem is shown in red; the empty
// style sheet takes the red off again for the next ordinary message.
void HistoryWindow::say(const QString& text, bool problem)
{
    message_->setText(problem ? problemSentence(text) : text);
    message_->setStyleSheet(problem ? QStringLiteral("color: #b00000") : QString());
}

// The trade rows as text, one line each. It covers the rows fetched so far and reads no further
// page; the texts come from data(), so they are those the table shows.
QStringList HistoryWindow::visibleRows() const
{
    QStringList lines;
    for (int row = 0; row < model_->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < kColumns; ++c)
            cells << model_->data(model_->index(row, c), Qt::DisplayRole).toString();
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}

// Goes over all legs of the trade, held or not, so a long trade is read through page by page and
// early pages may be dropped on the way. A leg that cannot be read leaves a line of empty cells.
QStringList HistoryWindow::legRows() const
{
    QStringList lines;
    for (int row = 0; row < legModel_->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < kLegColumns; ++c)
            cells << legModel_->cell(row, c);
        lines << cells.join(QStringLiteral(" | "));
    }
    return lines;
}
