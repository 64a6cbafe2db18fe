/*
 * Draws a title bar for a window without a system frame and turns clicks on its buttons into
 * signals. The bar does not act on those clicks itself: whoever handles them calls showStayOnTop
 * or showRolledUp to bring the button faces in line with the new state. Activation events choose
 * the colours, resizing places the children from the right edge inwards, and a left press on the
 * bar moves the whole window, by the window system if it can and otherwise by following the mouse.
 */
#include "caption_bar.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include "app_look.h"

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;

// A push pin: upright while the window may go behind others, pressed in
// while it stays on top.
QPixmap pinPicture(bool pressed, qreal ratio)
{
    // The shapes below are drawn in a 12x12 logical grid; at ratio 1.5 the pixmap holds 18x18 real
    // pixels and the painter scales to them.
    QPixmap pixmap(QSize(12, 12) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // At ratio 1 the lines fall on whole pixels and smoothing would only blur them.
    p.setRenderHint(QPainter::Antialiasing, ratio != 1.0);
    p.setPen(Qt::black);
    if (pressed) {
        p.drawLine(6, 1, 6, 10);
        p.drawRect(3, 1, 6, 5);
        p.drawLine(2, 6, 10, 6);
    } else {
        p.drawLine(1, 6, 10, 6);
        p.drawRect(5, 3, 5, 6);
        p.drawLine(5, 2, 5, 10);
    }
    return pixmap;
}

} // namespace

CaptionBar::CaptionBar(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("mxCaptionBarButtons1"));
    setAutoFillBackground(false);
    icon_ = addButton("SystemMenu", QString());
    icon_->setIcon(brelkinIcon());
    icon_->setIconSize(QSize(16, 16));
    icon_->setAccessibleName(QStringLiteral("System menu"));
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("Caption"));
    QFont bold = brelkinFont(QStringLiteral("window"));
    bold.setBold(true);
    caption_->setFont(bold);
    // Presses on the text fall through to the bar, so the window can be dragged by its caption
    // too.
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);

    minToTray_ = addButton("mxCaptionMinToTray", QStringLiteral("Minimise to System Tray"));
    minToTray_->setText(QStringLiteral("."));
    stayOnTop_ = addButton("mxCaptionStayOnTop", QStringLiteral("Window to stay on top"));
    rollup_ = addButton("mxCaptionRollup", QStringLiteral("Roll up window"));
    help_ = addButton("mxCaptionHelp", QStringLiteral("Show user manual"));
    help_->setIcon(style()->standardIcon(QStyle::SP_TitleBarContextHelpButton));
    readLog_ = addButton("mxCaptionReadLogFile", QStringLiteral("Show Log file"));
    readLog_->setText(QStringLiteral("L"));
    minimise_ = addButton("CaptionMinimise", QStringLiteral("Minimise"));
    minimise_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));
    close_ = addButton("CaptionClose", QStringLiteral("Close"));
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    // These three need the buttons and the label made above, and give them their first faces and
    // colours.
    showStayOnTop(false);
    showRolledUp(false);
    showActive(false);

    // The menu position sent is the icon's lower left corner in screen coordinates.
    connect(icon_, &QToolButton::clicked, this,
        [this] { Q_EMIT systemMenuRequested(icon_->mapToGlobal(QPoint(0, icon_->height()))); });
    connect(minToTray_, &QToolButton::clicked, this, &CaptionBar::minimiseToTrayClicked);
    connect(stayOnTop_, &QToolButton::clicked, this, &CaptionBar::stayOnTopClicked);
    connect(rollup_, &QToolButton::clicked, this, &CaptionBar::rollupClicked);
    connect(help_, &QToolButton::clicked, this, &CaptionBar::helpClicked);
    connect(readLog_, &QToolButton::clicked, this, &CaptionBar::readLogClicked);
    connect(minimise_, &QToolButton::clicked, this, &CaptionBar::minimiseClicked);
    connect(close_, &QToolButton::clicked, this, &CaptionBar::closeClicked);
}

QToolButton* CaptionBar::addButton(const char* name, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // A click on the bar must not take the keyboard focus from the field the user is typing in.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(brelkinFont(QStringLiteral("window")));
    button->setIconSize(QSize(12, 12));
    button->resize(kButtonWidth, kButtonHeight);
    return button;
}

void CaptionBar::setCaption(const QString& caption) { caption_->setText(caption); }

void CaptionBar::showStayOnTop(bool onTop)
{
    QIcon icon;
    // Sharp on every screen scale the window may move to.
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0})
        icon.addPixmap(pinPicture(onTop, ratio));
    stayOnTop_->setIcon(icon);
}

// The face shows what a click will do: unroll while rolled up, roll up otherwise.
void CaptionBar::showRolledUp(bool rolled)
{
    rollup_->setIcon(style()->standardIcon(rolled ? QStyle::SP_TitleBarUnshadeButton : QStyle::SP_TitleBarShadeButton));
}

void CaptionBar::resizeEvent(QResizeEvent*) { layOut(); }

CaptionBar::Colours CaptionBar::colours(bool active)
{
    // The classic caption colours: navy fading to blue while the window
    // has the keys, greys while another window has them.
    if (active)
        return {QColor(0, 0, 128), QColor(16, 132, 208), Qt::white};
    return {QColor(128, 128, 128), QColor(192, 192, 192), QColor(212, 208, 200)};
}

void CaptionBar::showActive(bool active)
{
    // Kept for paintEvent, which picks the gradient from it; the label's text colour lives in its
    // palette and has to be set here.
    active_ = active;
    QPalette captionText = caption_->palette();
    captionText.setColor(QPalette::WindowText, colours(active).text);
    caption_->setPalette(captionText);
    update();
}

// Only looks at the event and then passes it on, so QWidget's own handling still takes place. Show
// is included because the bar may appear after the window has already become active.
bool CaptionBar::event(QEvent* event)
{
    // The window passes its activation on to its children as these.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate
        || event->type() == QEvent::ActivationChange || event->type() == QEvent::Show)
        showActive(isActiveWindow());
    return QWidget::event(event);
}

// At 400x20 the buttons stand at top 3. Close goes to 398-16 = 382 and minimise to 366, then tray
// 348, stay-on-top 330, rollup 312, help 286 after its wider gap, and the log button 268. The
// caption starts at 24 and is 268-28 = 240 wide, which leaves 4 pixels before the log button.
void CaptionBar::layOut()
{
    const int top = (height() - kButtonHeight) / 2;
    int right = width() - 2;
    // The window's own buttons, then the extra ones leftwards with their gaps.
    for (QToolButton* own : {close_, minimise_}) {
        right -= kButtonWidth;
        own->move(right, top);
    }
    // The order here is the order on screen from right to left; each gap lies on the button's
    // right side.
    const struct {
        QToolButton* button;
        int gap;
    } extras[] = {{minToTray_, 2}, {stayOnTop_, 2}, {rollup_, 2}, {help_, 10}, {readLog_, 2}};
    for (const auto& extra : extras) {
        right -= extra.gap + kButtonWidth;
        extra.button->move(right, top);
    }
    icon_->setGeometry(2, (height() - 18) / 2, 18, 18);
    // In a very narrow window the buttons reach the caption's place, and its width stops at 0
    // instead of going negative.
    caption_->setGeometry(24, 0, std::max(0, right - 28), height());
}

void CaptionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const Colours shown = colours(active_);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, shown.left);
    gradient.setColorAt(1, shown.right);
    p.fillRect(rect(), gradient);
}

void CaptionBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The handle is null as long as the top-level window has no native window.
    QWindow* handle = window()->windowHandle();
    // Without a window manager there is no system move: follow the mouse.
    if (handle && handle->startSystemMove())
        return;
    dragging_ = true;
    // Measured from the frame's corner because move() places the frame; the point under the mouse
    // then stays there during the drag.
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        window()->move(event->globalPosition().toPoint() - dragOffset_);
}

// After a system move dragging_ was never set, so this changes nothing then.
void CaptionBar::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }
