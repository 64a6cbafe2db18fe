// Where the multi-way window opens: where it was last closed, else where
// the settings file put it, else below the main window; and always wholly
// on the screen that holds the main window, whatever was stored.
#include "multiway_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "window_placement.h"

namespace {

// The frame a window manager adds is known only once the window is shown;
// until then a caption and thin edges are assumed.
QMargins frameOf(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    if (window.isVisible() && outer != inner)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom());
    return QMargins(4, 28, 4, 4);
}

} // namespace

QRect MultiwayWindow::mainWindowScreenArea() const
{
    const QWidget* main = parentWidget();
    const QScreen* screen = main ? QGuiApplication::screenAt(main->frameGeometry().center()) : nullptr;
    if (!screen && main)
        screen = main->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void MultiwayWindow::putContentInScrollArea()
{
    // Twelve rows at a large scale can be taller or wider than the screen:
    // the window then keeps to the screen and its content scrolls, so that
    // every control stays in reach.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("MW_Content"));
    content_->setLayout(layout());
    content_->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("MW_Scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control, never to the scroll area itself.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidget(content_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll_);
}

void MultiwayWindow::fitToScreen() { fitInto(mainWindowScreenArea().size().shrunkBy(frameOf(*this))); }

void MultiwayWindow::fitInto(QSize room)
{
    content_->layout()->activate();
    const QSize wanted = content_->size();
    if (room.isEmpty())
        room = wanted;
    const ScrolledFit fit
        = fitWithScrollBars(wanted, room, style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_));
    scroll_->setHorizontalScrollBarPolicy(fit.across ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(fit.down ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setFixedSize(fit.size);
}

void MultiwayWindow::contentResized()
{
    fitToScreen();
    if (isVisible())
        keepOnMainWindowScreen();
}

void MultiwayWindow::placeOnMainWindowScreen()
{
    fitToScreen();
    const QSize inner = size();
    const QMargins frame = frameOf(*this);
    qint64 left = 0;
    qint64 top = 0;
    if (closedPlace_) {
        left = closedPlace_->left();
        top = closedPlace_->top();
    } else if (storedPlace_) {
        // Stored against the primary screen's work area, in 64 bits: any
        // number a settings file holds is accepted, however far off.
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QRect area = primary ? primary->availableGeometry() : QRect();
        left = storedPlace_->first + area.left();
        top = storedPlace_->second + area.top();
    } else if (const QWidget* main = parentWidget()) {
        left = main->frameGeometry().left();
        top = qint64(main->frameGeometry().bottom()) + 1 + frame.top();
    }
    const QRect area = mainWindowScreenArea();
    const QList<QRect> areas = area.isEmpty() ? QList<QRect>() : QList<QRect>{area};
    const QPoint outer = placeOnScreens(left - frame.left(), top - frame.top(), inner.grownBy(frame), areas);
    setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), inner));
}

void MultiwayWindow::keepOnMainWindowScreen()
{
    // Once the window manager has framed the window, its true frame may
    // reach past the screen's edge where the assumed one did not.
    const QRect area = mainWindowScreenArea();
    if (!isVisible() || area.isEmpty() || area.contains(frameGeometry()))
        return;
    const QPoint outer = placeOnScreens(frameGeometry().left(), frameGeometry().top(), frameGeometry().size(), {area});
    if (outer != frameGeometry().topLeft())
        move(outer);
}

void MultiwayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(150, this, &MultiwayWindow::keepOnMainWindowScreen);
}
