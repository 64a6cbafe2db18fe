// The window around the calculator: its frame and caption bar, the tray,
// the system menu, the manual, the trade log viewer, the About message.
#include "main_form.h"
#include "ui_main_form.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QWindow>
#include <qdrawutil.h>

#include "app_look.h"
#include "caption_bar.h"
#include "program_files.h"
#include "program_start.h"

#ifndef BRELKIN_CONTACT
// Gives the calculator a frameless window with its own caption bar and routes that bar's signals
// to handlers for the tray, rolling up, staying on top, the manual and the log. Minimise and close
// from the bar and the system menu's items all end in SysCommandMessage, so a command behaves the
// same from either place. The frame has to be set up before the stay-on-top and roll-up switches
// run, because they update the caption bar it creates. Handlers started by a signal or by the tray
// icon run inside guarded().
#define BRELKIN_CONTACT "brelkin@example.org"
#endif

namespace {
constexpr int kEdge = 2;
constexpr int kClientWidth = 763;
constexpr int kClientHeight = 106;
// The tray callback passes this value itself, and TrayIconMessage ignores any other.
constexpr int kWmLButtonDown = 513;
} // namespace

// Call this once: it adds the client offset to the group box's current position, so a second call
// would push the box further down and make a second caption bar. The fixed width comes to 763 + 2
// * 2 = 767.
void TMainForm::setUpWindowFrame()
{
    // The caption bar is drawn here, above the designed client area.
    setWindowFlag(Qt::FramelessWindowHint);
    captionBar_ = new CaptionBar(this);
    captionBar_->setGeometry(kEdge, kEdge, kClientWidth, CaptionBar::kHeight);
    const QPoint client(kEdge, kEdge + CaptionBar::kHeight);
    ui_->GroupBox1->move(ui_->GroupBox1->pos() + client);
    captionBar_->raise();
    setFixedSize(kClientWidth + 2 * kEdge, kEdge + CaptionBar::kHeight + kClientHeight + kEdge);

    connect(captionBar_, &CaptionBar::systemMenuRequested, this,
        [this](const QPoint& where) { guarded([&] { showSystemMenu(where); }); });
    connect(captionBar_, &CaptionBar::minimiseToTrayClicked, this,
        [this] { guarded([this] { mxCaptionBarButtons1Buttons0Click(); }); });
    connect(captionBar_, &CaptionBar::stayOnTopClicked, this, [this] { guarded([this] { switchStayOnTop(); }); });
    connect(captionBar_, &CaptionBar::rollupClicked, this, [this] { guarded([this] { switchRolledUp(); }); });
    connect(captionBar_, &CaptionBar::helpClicked, this,
        [this] { guarded([this] { mxCaptionBarButtons1Buttons1Click(); }); });
    connect(captionBar_, &CaptionBar::readLogClicked, this,
        [this] { guarded([this] { mxCaptionBarButtons1Buttons3Click(); }); });
    connect(captionBar_, &CaptionBar::minimiseClicked, this, [this] { guarded([this] { SysCommandMessage(kScMinimize); }); });
    connect(captionBar_, &CaptionBar::closeClicked, this, [this] { guarded([this] { SysCommandMessage(kScClose); }); });
    // The signal reports later title changes only, so the title already set is copied by hand
    // first.
    captionBar_->setCaption(windowTitle());
    connect(this, &QWidget::windowTitleChanged, captionBar_, &CaptionBar::setCaption);
}

void TMainForm::paintEvent(QPaintEvent*)
{
    // A raised outer edge around a sunken client edge.
    QPainter p(this);
    qDrawWinPanel(&p, rect(), palette(), false);
}

// BRELKIN_VERSION has to be a string literal, because QStringLiteral works on literals only. The
// About text reads state_.VersionText instead of calling this.
QString TMainForm::GetVersionText() const { return QStringLiteral(BRELKIN_VERSION); }

void TMainForm::SpdBtn_HelpClick()
{
    const QString cr = QStringLiteral("\r");
    QString text = QStringLiteral("Brelkin\r-------------------------------------------------\rBrelkin\rby Tavrel (")
        + QStringLiteral(BRELKIN_CONTACT) + QStringLiteral(") version ") + state_.VersionText + cr;
    // Each entry gets one "\r" in the loop below, so an empty entry makes a blank line. The
    // disclaimer is a single entry built from adjacent literals with their own breaks; a comma
    // between them would split it.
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
    desktop_.showMessage(text);
}

void TMainForm::mxCaptionBarButtons1Buttons0Click()
{
    if (!desktop_.trayAvailable()) {
        // No notification area: hiding would leave no way back.
        showMinimized();
        return;
    }
    // From here the tray icon is the way back: its callback sends the button-down message that
    // makes TrayIconMessage show the window again. The icon's text is cut to 63 characters at
    // most.
    hide();
    desktop_.showTrayIcon(windowIcon(), QString::fromLatin1(kApplicationTitle).left(63),
        [this] { guarded([this] { TrayIconMessage(kWmLButtonDown); }); });
}

void TMainForm::TrayIconMessage(int mouseMessage)
{
    if (mouseMessage != kWmLButtonDown)
        return;
    if (!isVisible())
        show();
    // Besides showing the window this clears a minimised state, which show() alone would keep.
    showNormal();
    raise();
    activateWindow();
    desktop_.removeTrayIcon();
}

void TMainForm::mxCaptionBarButtons1Buttons1Click()
{
    const QString manual = storage::manualFilePath(programFolder_);
    // A missing manual and a manual that no program can open get different messages, so the user
    // knows which of the two to put right.
    if (!QFileInfo::exists(manual)) {
        desktop_.showMessage(QStringLiteral("Sorry, cannot find ") + manual);
        return;
    }
    if (!desktop_.openDocument(manual))
        desktop_.showMessage(QStringLiteral("Sorry, no program is set up to open ") + manual);
}

void TMainForm::mxCaptionBarButtons1Buttons3Click()
{
    if (!QFileInfo::exists(state_.TradeLogPath)) {
        desktop_.showMessage(state_.TradeLogPath + QStringLiteral(" does not exist."));
        return;
    }
    showTradeLog();
}

// Called at the end of switchRolledUp, when the height and the caption bar already match the new
// state.
void TMainForm::mxCaptionBarButtons1RollupClick() {}

// Reached from the caption button after its check that the log exists, and directly from the
// system menu's log command.
void TMainForm::showTradeLog()
{
    if (!desktop_.startEditor(state_.TradeLogPath))
        desktop_.showMessage(QStringLiteral("Sorry, no text editor is set up to show ") + state_.TradeLogPath);
}

// Only the one flag bit is set or cleared, so the frameless hint from setUpWindowFrame survives.
// windowHandle() is null until the native window exists.
void TMainForm::switchStayOnTop()
{
    onTop_ = !onTop_;
    // Changing the flags on the native window keeps it; setWindowFlag would
    // hide the widget and create it anew.
    if (QWindow* handle = windowHandle())
        handle->setFlags(onTop_ ? handle->flags() | Qt::WindowStaysOnTopHint : handle->flags() & ~Qt::WindowStaysOnTopHint);
    captionBar_->showStayOnTop(onTop_);
}

void TMainForm::switchRolledUp()
{
    rolledUp_ = !rolledUp_;
    if (rolledUp_) {
        // The height has to be saved before it is changed, since unrolling restores exactly this
        // value. Rolled up, only the caption bar and the two edges remain, which takes off the 106
        // pixels of the client area.
        unrolledHeight_ = height();
        setFixedHeight(kEdge + CaptionBar::kHeight + kEdge);
    } else {
        // The window's size is fixed, so a plain resize would be held to the old limits; the fixed
        // height itself has to change.
        setFixedHeight(unrolledHeight_);
    }
    captionBar_->showRolledUp(rolledUp_);
    mxCaptionBarButtons1RollupClick();
}

// Each action carries its command number as data, and one connection on the menu passes that
// number to SysCommandMessage. A new item therefore needs a number and a case there, but no
// connection of its own.
void TMainForm::addSystemMenuItems()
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
    connect(systemMenu_, &QMenu::triggered, this,
        [this](QAction* action) { guarded([&] { SysCommandMessage(action->data().toInt()); }); });
}

void TMainForm::showSystemMenu(const QPoint& where)
{
    // The menu exists only once addSystemMenuItems has run; a request before that is ignored.
    if (systemMenu_)
        systemMenu_->popup(where);
}

// Gives the texts without their mnemonic marks, so "Mi&nimize" is listed as "Minimize". The full
// menu reads Move, Minimize, Close, "-", Read LOG file; without a menu the list is empty. The
// marks are removed from a copy, so the actions keep theirs.
QStringList TMainForm::systemMenuItems() const
{
    QStringList items;
    if (systemMenu_)
        for (const QAction* action : systemMenu_->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text().remove(QLatin1Char('&')));
    return items;
}

void TMainForm::SysCommandMessage(int command)
{
    switch (command) {
    case kReadLogCommand:
        showTradeLog();
        break;
    case kScMinimize:
        showMinimized();
        break;
    case kScClose:
        close();
        break;
    case kScMove:
        // The window has no system title bar to drag, so the move is handed to the window system,
        // which needs the native window.
        if (QWindow* handle = windowHandle())
            handle->startSystemMove();
        break;
    // An unknown command is ignored, including the 0 that toInt() gives for an action without a
    // number.
    default:
        break;
    }
}
