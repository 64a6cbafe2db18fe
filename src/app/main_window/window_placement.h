#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of the given outer size goes so that it lies wholly on an
// available screen area: the area that holds most of it, or the nearest
// when none does (a screen that has gone since it was saved). The window
// is moved in, never resized; one larger than the area keeps its top left
// corner on it. Any stored number is accepted, however far off.
QPoint placeOnScreens(qint64 left, qint64 top, const QSize& size, const QList<QRect>& areas);

// A stored coordinate as the settings file keeps it: bounded, so that any
// 64-bit position a window reached is written as a readable integer.
int boundedCoordinate(qint64 value);

// A window that wants `wanted` within `room`: as large as both allow, with
// a scroll bar (`bar` thick) where the content does not fit; a bar takes
// room the other way, which can make that way scroll too.
struct ScrolledFit {
    QSize size;
    bool across = false; // a horizontal scroll bar
    bool down = false;   // a vertical one
};
ScrolledFit fitWithScrollBars(const QSize& wanted, const QSize& room, int bar);

// The available areas (without panels) of the screens now attached.
QList<QRect> availableScreenAreas();

// A window of its own (the history, the accounts, the offers) as it first
// opens: wanted, as far as its owner's screen holds it with room for a
// frame, in the middle of that screen.
void placeInMiddleOfOwnersScreen(QWidget* window, const QSize& wanted);
