/*
 * Works out where windows go and how large they may be on the attached screens. placeOnScreens()
 * picks an area by overlap, or by distance when nothing overlaps, and shifts the window into it.
 * That function, the coordinate bound and the scroll bar fit are arithmetic on their arguments,
 * while the last two functions ask Qt for the live screens. Only placeInMiddleOfOwnersScreen()
 * changes a widget, and no state is kept between calls.
 */
#include "window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {
// Far beyond any screen, and small enough for QRect's int arithmetic.
constexpr qint64 kFarthest = 1 << 28;

// One factor is widened before multiplying, so a large area cannot overflow int.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

// Zero for a point inside the area. The square orders distances just as the root would: 30 pixels
// left of the area and level with it gives 900.
qint64 squaredDistance(const QPoint& point, const QRect& area)
{
    const qint64 dx = point.x() < area.left() ? area.left() - point.x() : std::max(0, point.x() - area.right());
    const qint64 dy = point.y() < area.top() ? area.top() - point.y() : std::max(0, point.y() - area.bottom());
    return dx * dx + dy * dy;
}

// In an area from 0 to 1920, a 300 long window at 1800 moves to 1620. One 2000 long would land at
// -80, so the outer max puts it at 0.
int moveInto(int start, int length, int areaStart, int areaLength)
{
    // Keep the start (the caption's corner) visible when it cannot fit.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}
} // namespace

QPoint placeOnScreens(qint64 left, qint64 top, const QSize& size, const QList<QRect>& areas)
{
    const QRect wanted(
        int(std::clamp(left, -kFarthest, kFarthest)), int(std::clamp(top, -kFarthest, kFarthest)), size.width(), size.height());
    if (areas.isEmpty())
        return wanted.topLeft();
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect& area : areas) {
        const qint64 shared = overlap(wanted, area);
        // On a tie the earlier area wins. No overlap at all leaves best null.
        if (shared > bestOverlap) {
            bestOverlap = shared;
            best = &area;
        }
    }
    if (!best) {
        // The list is not empty here, so some area is always found and best can be dereferenced
        // below.
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect& area : areas) {
            const qint64 distance = squaredDistance(wanted.center(), area);
            if (distance < nearest) {
                nearest = distance;
                best = &area;
            }
        }
    }
    return QPoint(moveInto(wanted.left(), wanted.width(), best->left(), best->width()),
        moveInto(wanted.top(), wanted.height(), best->top(), best->height()));
}

int boundedCoordinate(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

// With 100 x 100 wanted, 100 x 90 of room and a bar of 10, the height needs a vertical bar, whose
// 10 then force a horizontal one. No third check is needed, as that happens only when down is
// already set.
ScrolledFit fitWithScrollBars(const QSize& wanted, const QSize& room, int bar)
{
    ScrolledFit fit;
    fit.across = wanted.width() > room.width();
    fit.down = wanted.height() + (fit.across ? bar : 0) > room.height();
    fit.across = fit.across || wanted.width() + (fit.down ? bar : 0) > room.width();
    fit.size = QSize(std::min(wanted.width() + (fit.down ? bar : 0), room.width()),
        std::min(wanted.height() + (fit.across ? bar : 0), room.height()));
    return fit;
}

QList<QRect> availableScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

void placeInMiddleOfOwnersScreen(QWidget* window, const QSize& wanted)
{
    const QScreen* screen = window->parentWidget() ? window->parentWidget()->screen() : window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Resized before the move, because centring reads the size the window really took.
    window->resize(wanted.boundedTo(area.size() - QSize(16, 40)));
    window->move(area.topLeft() + QPoint((area.width() - window->width()) / 2, (area.height() - window->height()) / 2));
}
