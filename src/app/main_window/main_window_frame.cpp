// The window around the calculator: its frame and caption bar, the tray,
// the system menu, the manual, the trade log viewer, the About message.
#include "main_window.h"
#include "ui_main_window.h"

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QShortcut>
#include <QWindow>
#include <qdrawutil.h>

#include "app_look.h"
#include "caption_bar.h"
#include "account_dialog.h"
#include "history_window.h"
#include "multiway_window.h"
#include "offers_window.h"
#include "program_files.h"
#include "program_start.h"
#include "window_placement.h"

#ifndef BRELKIN_CONTACT
// The build may define this first. Whatever it supplies has to be a string literal, because
// showAbout() wraps it in QStringLiteral.
#define BRELKIN_CONTACT "brelkin@example.org"
#endif

namespace {
constexpr int kEdge = 2;
// With kEdge on both sides the window is 763 + 2 * 2 = 767 wide; its height is 106 + 2 * 2 = 110
// plus the caption bar.
constexpr int kClientWidth = 763;
constexpr int kClientHeight = 106;
// The one message number trayIconMessage() acts on. A click on the tray icon and its Restore item
// both pass it.
constexpr int kWmLButtonDown = 513;
} // namespace

// Meant to run once per window: a second call would add another caption bar and shift GroupBox1
// down again, since the move is relative to where the box stands.
void MainWindow::setUpWindowFrame()
{
    // The caption bar is drawn here, above the designed client area.
    setWindowFlag(Qt::FramelessWindowHint);
    captionBar_ = new CaptionBar(this);
    captionBar_->setGeometry(kEdge, kEdge, kClientWidth, CaptionBar::kHeight);
    const QPoint client(kEdge, kEdge + CaptionBar::kHeight);
    // The designed position counts from the client area, so the box moves by the edge and the
    // caption height. fitToScreen() takes the same offset off again.
    ui_->GroupBox1->move(ui_->GroupBox1->pos() + client);
    captionBar_->raise();
    setFixedSize(kClientWidth + 2 * kEdge, kEdge + CaptionBar::kHeight + kClientHeight + kEdge);

    connect(captionBar_, &CaptionBar::systemMenuRequested, this,
        [this](const QPoint& where) { guarded([&] { showSystemMenu(where); }); });
    connect(captionBar_, &CaptionBar::minimiseToTrayClicked, this,
        [this] { guarded([this] { minimiseToTray(); }); });
    connect(captionBar_, &CaptionBar::stayOnTopClicked, this, [this] { guarded([this] { toggleStayOnTop(); }); });
    connect(captionBar_, &CaptionBar::rollupClicked, this, [this] { guarded([this] { toggleRolledUp(); }); });
    connect(captionBar_, &CaptionBar::helpClicked, this,
        [this] { guarded([this] { openManual(); }); });
    connect(captionBar_, &CaptionBar::readLogClicked, this,
        [this] { guarded([this] { openTradeLog(); }); });
    // Minimise and close go through systemMenuCommand(), so the buttons and the menu items share
    // one path.
    connect(captionBar_, &CaptionBar::minimiseClicked, this, [this] { guarded([this] { systemMenuCommand(kScMinimize); }); });
    connect(captionBar_, &CaptionBar::closeClicked, this, [this] { guarded([this] { systemMenuCommand(kScClose); }); });
    // The signal connected next reports later changes only, so the present title is handed over
    // first.
    captionBar_->setCaption(windowTitle());
    connect(this, &QWidget::windowTitleChanged, captionBar_, &CaptionBar::setCaption);
}

// Works once: as soon as body_ exists, later calls return at the check. An empty area or a window
// that already fits leaves the plain layout from setUpWindowFrame() in place.
void MainWindow::fitToScreen(const QRect& area)
{
    const QSize full = size();
    if (body_ || area.isEmpty() || (full.width() <= area.width() && full.height() <= area.height()))
        return;
    // Wider than the screen at a large scale: the caption bar (and its close
    // button) stays whole, and the calculator scrolls beneath it, so that no
    // control is out of reach.
    const int client = kEdge + CaptionBar::kHeight;
    // The result gives the new outer size and says which scroll bars are needed. The policies
    // below are fixed to always on or always off from it, so Qt does not decide again by itself.
    const ScrolledFit fit = fitWithScrollBars(full, area.size(), style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    const QSize fitted = fit.size;

    auto* page = new QWidget;
    page->setFixedSize(kClientWidth, kClientHeight);
    // Undoes the shift made in setUpWindowFrame(): the page begins at the client area's corner, so
    // a box moved to (2, 2 + caption height) returns to (0, 0).
    const QPoint at = ui_->GroupBox1->pos() - QPoint(kEdge, client);
    ui_->GroupBox1->setParent(page);
    ui_->GroupBox1->move(at);
    // setParent() hides a widget, so the box has to be shown again under its new parent.
    ui_->GroupBox1->show();
    body_ = new QScrollArea(this);
    body_->setObjectName(QStringLiteral("ClientScroll"));
    body_->setFrameShape(QFrame::NoFrame);
    // Keeps the scroll area itself from becoming a stop when the user tabs through the fields.
    body_->setFocusPolicy(Qt::NoFocus);
    body_->setHorizontalScrollBarPolicy(fit.across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    body_->setVerticalScrollBarPolicy(fit.down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The page was made without a parent; from here the scroll area owns and deletes it.
    body_->setWidget(page);
    body_->setGeometry(kEdge, client, fitted.width() - 2 * kEdge, fitted.height() - client - kEdge);
    body_->show();
    captionBar_->setGeometry(kEdge, kEdge, fitted.width() - 2 * kEdge, CaptionBar::kHeight);
    captionBar_->raise();
    // Replaces the fixed size set in setUpWindowFrame(). toggleRolledUp() reads the height when it
    // rolls up, so it returns to this smaller size as well.
    setFixedSize(fitted);
}

void MainWindow::paintEvent(QPaintEvent*)
{
    // A raised outer edge around a sunken client edge.
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false);
}

QString MainWindow::versionText() const { return QStringLiteral(BRELKIN_VERSION); }

void MainWindow::showAbout()
{
    const QString cr = QStringLiteral("\r");
    QString text = QStringLiteral("Brelkin\r-------------------------------------------------\rBrelkin\rby Tavrel (")
        + QStringLiteral(BRELKIN_CONTACT) + QStringLiteral(") version ") + state_.versionText + cr;
    // One entry is one line of the message, and an empty entry a blank one. The disclaimer is a
    // single entry: its literals have no commas between them and are joined, so it carries its own
    // line breaks.
    const char* const lines[] = {
        "~ONE CLICK TO OPTIMISING/MAXIMISING your BETs~",
        "",
        "Use this program to calculate, tweak and optimise the odds in",
        "different formats as well as to show the profit from an arbitrage.",
        "",
        "DISCLAIMER:\rWhile we have taken enormous care and precaution in developing and testing\r"
        "Brelkin, however, we cannot guarantee that the results it produce are 100%\r"
        "accurate. Neither Brelkin or anyone associated with Brelkin accepts any\r"
        "responsibility whatsoever for any loss incurred while using this software.",
        "",
        "Features:",
        "1) Enter odds in EU, US or UK format eg. 1.45, -222 or 9/20",
        "2) Amount to bet is shown calculated from 1st and 2nd line of odds.",
        "3) Arbitrage and percent profit shown for total trade.",
        "4) Lay odds shown by hovering mouse over European odds value.",
        "5) Flexible minimise feature - can minimise to task bar or tray.",
        "6) Edit fields to change bet amount per leg causing returns to be recalculated.",
        "7) A button to truncate bets to dollar amounts with returns automatically recalculated.",
        "8) A button to OPTIMISE for best bet with maximum returns on one leg.",
        "9) A button to OPTIMISE for bet on one leg while keeping other leg constant.",
        "10) Bet exchange commission calculation taken into account.",
        "11) Bets can be optimised to nearest $1, $5 or $10 values.",
    };
    for (const char* line : lines)
        text += QString::fromUtf8(line) + cr;
    // Where this copy keeps its files: beside itself, or in the user's
    // folders when installed.
    const auto place = [](const QString& path) { return path.isEmpty() ? QStringLiteral("none (no home folder)") : path; };
    text += cr + QStringLiteral("Settings file: ") + place(files_.settings) + cr + QStringLiteral("Trade log: ")
        + place(files_.tradeLog) + cr;
    desktop_.showMessage(text);
}

// Hides the window and leaves the tray icon as the way back: a click or Restore ends in
// trayIconMessage(), while Exit closes the window without showing it first.
void MainWindow::minimiseToTray()
{
    if (!desktop_.trayAvailable()) {
        // No notification area: hiding would leave no way back.
        showMinimized();
        return;
    }
    hide();
    desktop_.showTrayIcon(windowIcon(), QString::fromLatin1(kApplicationTitle).left(63),
        [this] { guarded([this] { trayIconMessage(kWmLButtonDown); }); },
        {{QStringLiteral("Restore"), [this] { guarded([this] { trayIconMessage(kWmLButtonDown); }); }},
            {QStringLiteral("Exit"), [this] { guarded([this] { close(); }); }}});
}

// The base class decides whether the close goes ahead. A refused close emits nothing, so whoever
// listens to closed() hears only of one that was accepted.
void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // Also from the tray, where the window is already hidden and Qt would
    // not see a last window close.
    if (event->isAccepted())
        Q_EMIT closed();
}

void MainWindow::trayIconMessage(int mouseMessage)
{
    if (mouseMessage != kWmLButtonDown)
        return;
    if (!isVisible())
        show();
    // Also ends a minimised or maximised state, which show() by itself is not meant to change.
    showNormal();
    raise();
    activateWindow();
    // Last, once the window is back on the screen, so that the icon is not taken away while it is
    // still the way back.
    desktop_.removeTrayIcon();
}

void MainWindow::openManual()
{
    // Looked for at each click: a manual put in place later is found.
    const QString manual = storage::manualFilePath(programFolder_);
    if (!QFileInfo::exists(manual)) {
        desktop_.showMessage(QStringLiteral("Sorry, cannot find ") + manual);
        return;
    }
    // A missing file was answered above at once; a failure to open an existing one is reported
    // later, through the callback.
    desktop_.openDocument(manual, whenStillHere([this, manual] {
        desktop_.showMessage(QStringLiteral("Sorry, no program is set up to open ") + manual);
    }));
}

// Wraps a report so that it can be handed to something that answers at an unknown time. The
// reports capture a plain this, so calling one without this wrapper could touch a destroyed
// window.
std::function<void()> MainWindow::whenStillHere(std::function<void()> report)
{
    // The opener answers later; the window may be gone by then.
    return [window = QPointer<MainWindow>(this), report = std::move(report)] {
        // QPointer turns null when the window is destroyed, and the report is then dropped
        // silently.
        if (window)
            window->guarded(report);
    };
}

void MainWindow::openTradeLog()
{
    // An empty path means that no log is kept at all, which is a different answer from a log file
    // that does not exist yet.
    if (state_.tradeLogPath.isEmpty()) {
        desktop_.showMessage(QStringLiteral("Brelkin keeps no trade log: ") + storage::noHomeFolderReason() + QLatin1Char('.'));
        return;
    }
    if (!QFileInfo::exists(state_.tradeLogPath)) {
        desktop_.showMessage(state_.tradeLogPath + QStringLiteral(" does not exist."));
        return;
    }
    showTradeLog();
}

void MainWindow::showTradeLog()
{
    // A copy, so that the late message names the file that was asked for even if the state has
    // changed since.
    const QString path = state_.tradeLogPath;
    desktop_.startEditor(path, whenStillHere([this, path] {
        desktop_.showMessage(QStringLiteral("Sorry, no text editor is set up to show ") + path);
    }));
}

// onTop_ holds the setting; the native window, the caption button and the multi-way window are
// brought into line with it. Without a native window yet, only the flag change is left out.
void MainWindow::toggleStayOnTop()
{
    onTop_ = !onTop_;
    // Changing the flags on the native window keeps it; setWindowFlag would
    // hide the widget and create it anew.
    if (QWindow* handle = windowHandle())
        handle->setFlags(onTop_ ? handle->flags() | Qt::WindowStaysOnTopHint : handle->flags() & ~Qt::WindowStaysOnTopHint);
    captionBar_->showStayOnTop(onTop_);
    if (multiway_)
        multiway_->setStayOnTop(onTop_);
}

void MainWindow::toggleRolledUp()
{
    rolledUp_ = !rolledUp_;
    if (rolledUp_) {
        // Must be read before the height is fixed below, or unrolling would restore the rolled-up
        // height.
        unrolledHeight_ = height();
        // Only the two edges and the caption bar remain, 2 + caption height + 2. The controls
        // beneath are cut off by the window's border, not hidden.
        setFixedHeight(kEdge + CaptionBar::kHeight + kEdge);
    } else {
        setFixedHeight(unrolledHeight_);
    }
    captionBar_->showRolledUp(rolledUp_);
}

// Each action carries its command number as data, and one connection passes it to
// systemMenuCommand(), so a new item needs a case there too. Call it once: a second set of the
// same shortcuts would make the keys ambiguous, and Qt then no longer emits activated for them.
void MainWindow::addSystemMenuItems()
{
    systemMenu_ = new QMenu(this);
    const struct {
        const char* text;
        int command;
    } items[] = {{"&Move", kScMove}, {"Mi&nimize", kScMinimize}, {"&Close", kScClose}};
    for (const auto& item : items)
        systemMenu_->addAction(QString::fromLatin1(item.text))->setData(item.command);
    systemMenu_->addSeparator();
    systemMenu_->addAction(QStringLiteral("Read LOG file"))->setData(kReadLogCommand);
    systemMenu_->addAction(QStringLiteral("Trade history..."))->setData(kHistoryCommand);
    systemMenu_->addAction(QStringLiteral("Bookmakers..."))->setData(kAccountsCommand);
    systemMenu_->addAction(QStringLiteral("Multi-way calculator..."))->setData(kMultiwayCommand);
    systemMenu_->addAction(QStringLiteral("Multi-way with these legs..."))->setData(kMultiwayFromLegsCommand);
    systemMenu_->addAction(QStringLiteral("Offers..."))->setData(kOffersCommand);
    // Ctrl+M and Ctrl+Shift+M keep the default window context, not the application-wide one given
    // to Ctrl+H and Ctrl+O below.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), this), &QShortcut::activated, this,
        [this] { guarded([this] { systemMenuCommand(kMultiwayCommand); }); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), this), &QShortcut::activated, this,
        [this] { guarded([this] { systemMenuCommand(kMultiwayFromLegsCommand); }); });
    // From the multi-way window too, which is a window of this one.
    auto* history = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    history->setContext(Qt::ApplicationShortcut);
    connect(history, &QShortcut::activated, this, [this] { guarded([this] { systemMenuCommand(kHistoryCommand); }); });
    auto* offers = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    offers->setContext(Qt::ApplicationShortcut);
    connect(offers, &QShortcut::activated, this, [this] { guarded([this] { systemMenuCommand(kOffersCommand); }); });
    connect(systemMenu_, &QMenu::triggered, this,
        [this](QAction* action) { guarded([&] { systemMenuCommand(action->data().toInt()); }); });
}

// popup() returns at once; the choice arrives later through the menu's triggered signal. Before
// addSystemMenuItems() has run there is no menu, and the request is ignored.
void MainWindow::showSystemMenu(const QPoint& where)
{
    if (systemMenu_)
        systemMenu_->popup(where);
}

// Gives the items in menu order, without their shortcut marks: "Mi&nimize" becomes "Minimize".
// text() returns a copy, so the menu keeps its marks.
QStringList MainWindow::systemMenuItems() const
{
    QStringList items;
    if (systemMenu_)
        for (const QAction* action : systemMenu_->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text().remove(QLatin1Char('&')));
    return items;
}

// The shared entry for the menu, the shortcuts and two caption buttons. A number without a case
// does nothing.
void MainWindow::systemMenuCommand(int command)
{
    switch (command) {
    case kReadLogCommand:
        openTradeLog();
        break;
    case kHistoryCommand:
        openHistoryWindow();
        break;
    case kAccountsCommand:
        openAccountDialog();
        break;
    case kOffersCommand:
        openOffersWindow();
        break;
    case kMultiwayCommand:
        openMultiwayWindow();
        break;
    case kMultiwayFromLegsCommand:
        openMultiwayWithLegs();
        break;
    case kScMinimize:
        showMinimized();
        break;
    case kScClose:
        close();
        break;
    case kScMove:
        // The window has no native frame to drag by, so the window system is asked to start the
        // move; this needs the native window.
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        break;
    default:
        break;
    }
}

void MainWindow::openMultiwayWindow()
{
    // A window of its own on top of this one: it closes with the program
    // and stays on top with it.
    if (!multiway_) {
        // Made at the first request and kept for later ones. This window is its parent and so
        // deletes it.
        multiway_ = new MultiwayWindow(
            desktop_, files_.settings, [this](const QString& title, const QString& note) { saveLogEntry(title, note); },
            [this](QString* error) { return tradeStore(error); }, this);
        // Connected inside the creation branch, so one window gets one connection. The account
        // dialog may not have been opened yet; openAccountDialog() sets up the opposite direction.
        connect(multiway_, &MultiwayWindow::accountAdded, this, [this] {
            if (accounts_)
                accounts_->reload();
        });
    }
    // toggleStayOnTop() reaches this window only once it exists, so a new one takes over the
    // present setting here.
    multiway_->setStayOnTop(onTop_);
    multiway_->showAndRaise();
}

void MainWindow::openMultiwayWithLegs()
{
    // Texts as typed here: the multi-way window reads them its own way.
    const auto commission = [](const QCheckBox* ticked, const QLineEdit* field) {
        // An unticked box sends an empty text even if its field is filled: "5" with the box clear
        // arrives as "".
        return ticked->isChecked() ? field->text() : QString();
    };
    const QList<MultiwayWindow::RowTexts> legs = {
        {ui_->ET_Text1->text(), ui_->ET_Input1->text(), commission(ui_->ChkBx_Comm1, ui_->ET_Comm1)},
        {ui_->ET_Text2->text(), ui_->ET_Input2->text(), commission(ui_->ChkBX_Comm2, ui_->ET_Comm2)},
    };
    // Has to come first, because it creates multiway_, which the next line uses unchecked.
    openMultiwayWindow();
    multiway_->takeMarket(legs, ui_->ET_InvestAmount->text());
}

void MainWindow::openHistoryWindow()
{
    if (!history_)
        history_ = new HistoryWindow(desktop_, [this](QString* error) { return tradeStore(error); }, state_.tradeLogPath, this);
    history_->showAndRaise();
    // The exchange empties the stored message as it is handed over, so it is told once and not at
    // the next opening.
    if (!caughtUpMessage_.isEmpty())
        history_->tell(std::exchange(caughtUpMessage_, QString()));
}

void MainWindow::openAccountDialog()
{
    if (!accounts_) {
        accounts_ = new AccountDialog(desktop_, [this](QString* error) { return tradeStore(error); }, this);
        // A rename reaches the legs and balances the history shows.
        connect(accounts_, &AccountDialog::accountsChanged, this, [this] {
            // The history and multi-way windows are made on demand, so either may still be missing
            // when the accounts change.
            if (history_)
                history_->reload();
            if (multiway_)
                multiway_->accountsChanged();
        });
    }
    accounts_->showAndRaise();
}

void MainWindow::openOffersWindow()
{
    if (!offers_)
        offers_ = new OffersWindow(
            desktop_, [this](const QString& title, const QString& note) { return saveLogEntry(title, note); },
            [this](const QList<calc::MarketRowTexts>& rows, const QString& investment) {
                // An offer can be sent over before the multi-way window was ever opened; this
                // creates it or brings it forward.
                openMultiwayWindow();
                multiway_->takeMarketRows(rows, investment);
            },
            this);
    offers_->showAndRaise();
}
