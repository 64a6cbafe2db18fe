#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>

// The look shared by the windows: the classic fonts, the style and the
// pictures, which are drawn here rather than shipped as image files.

// Loads the bundled fonts and picks the style; once, before any window.
void setUpAppLook();

// "small" (11 px), "smallbold", or "window" (13 px, the window font).
QFont brelkinFont(const QString& role);

QIcon brelkinIcon();
QPixmap findBestPicture();   // a top hat with a rabbit and confetti
QPixmap scissorsPicture();
QPixmap pagePicture();       // a page of lines
QPixmap pagePenPicture();    // a page of lines with a pen
