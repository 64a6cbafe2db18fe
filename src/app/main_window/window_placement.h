#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window of the given outer size goes so that it lies wholly on an
// available screen area: the area that holds most of it, or the nearest
// when none does (a screen that has gone since it was saved). The window
// is moved in, never resized; one larger than the area keeps its top left
// corner on it. Any stored number is accepted, however far off.
QPoint placeOnScreens(qint64 left, qint64 top, const QSize& size, const QList<QRect>& areas);

// The available areas (without panels) of the screens now attached.
QList<QRect> availableScreenAreas();
