#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QPixmap>

// The look shared by the windows: the classic fonts, the style and the
// pictures, which are drawn here rather than shipped as image files.

// Loads the bundled fonts and picks the style; once, before any window.
void setUpAppLook();

// "small" (11 px), "smallbold", or "window" (13 px, the window font).
QFont brelkinFont(const QString& role);

// Whether the classic bitmap face draws the window font. It has a strike
// at 13 pixels only, so on a scaled screen a scalable face of the same
// widths takes its place.
bool classicFaceInUse();
bool classicFaceFits(qreal devicePixelRatio);

// The program icon: one vector drawing in a 256-unit square, used for the
// window, the caption bar, the tray, the About box and the files that are
// installed with the program.
struct IconShape {
    QPainterPath path;
    QColor color;
};
QList<IconShape> brelkinIconShapes();
QPixmap brelkinIconPixmap(int size);
QByteArray brelkinIconSvg();
QIcon brelkinIcon();
// The pixel sizes of the installed PNGs.
QList<int> brelkinIconSizes();

QPixmap findBestPicture();   // a top hat with a rabbit and confetti
QPixmap scissorsPicture();
QPixmap pagePicture();       // a page of lines
QPixmap pagePenPicture();    // a page of lines with a pen
