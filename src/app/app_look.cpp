#include "app_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>

namespace {
// Debian's fonts-wine redraws the classic face; it is a bitmap font that
// fontconfig skips, so it has to be added by hand.
const char* const kClassicFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
bool classicFontLoaded = false;
} // namespace

void setUpAppLook()
{
    classicFontLoaded = QFontDatabase::addApplicationFont(QString::fromLatin1(kClassicFontFile)) >= 0;
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QApplication::setFont(brelkinFont(QStringLiteral("window")));
}

QFont brelkinFont(const QString& role)
{
    QFont font;
    if (role == QLatin1String("window") && classicFontLoaded) {
        font.setFamily(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(13);
    } else {
        // The classic face has no 11-pixel strike; Liberation Sans has the
        // same metrics as the face the layout was drawn for.
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        font.setPixelSize(11);
    }
    font.setBold(role == QLatin1String("smallbold"));
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

namespace {
QPixmap blank(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}
} // namespace

QIcon brelkinIcon()
{
    QPixmap pixmap = blank(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPolygon upperLeft({QPoint(2, 2), QPoint(29, 2), QPoint(2, 29)});
    QPolygon lowerRight({QPoint(30, 3), QPoint(30, 30), QPoint(3, 30)});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 160, 0));
    p.drawPolygon(upperLeft);
    p.setBrush(QColor(255, 255, 0));
    p.drawPolygon(lowerRight);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 255), 2));
    p.drawRect(1, 1, 30, 30);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawRect(3, 3, 26, 26);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(4, 4, 14, 14), Qt::AlignCenter, QStringLiteral("%"));
    p.drawText(QRect(15, 15, 14, 14), Qt::AlignCenter, QStringLiteral("$"));
    return QIcon(pixmap);
}

QPixmap findBestPicture()
{
    QPixmap pixmap = blank(20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Rabbit ears above the hat.
    p.setPen(QPen(Qt::gray, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(6, 1, 3, 8));
    p.drawEllipse(QRectF(10, 1, 3, 8));
    // The hat.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRect(QRectF(5, 8, 10, 8));
    p.drawRect(QRectF(2, 15, 16, 2));
    p.setBrush(QColor(200, 0, 0));
    p.drawRect(QRectF(5, 13, 10, 2));
    // Confetti.
    const QColor colours[] = {Qt::red, Qt::blue, QColor(0, 160, 0), QColor(230, 180, 0)};
    const QPointF dots[] = {{2, 3}, {16, 2}, {3, 10}, {17, 9}};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawEllipse(dots[i], 1.2, 1.2);
    }
    return pixmap;
}

QPixmap scissorsPicture()
{
    QPixmap pixmap = blank(20);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawLine(QPointF(4, 3), QPointF(13, 13));
    p.drawLine(QPointF(16, 3), QPointF(7, 13));
    p.setPen(QPen(QColor(200, 0, 0), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 12, 5, 5));
    p.drawEllipse(QRectF(12, 12, 5, 5));
    return pixmap;
}

namespace {
void drawPage(QPainter& p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 14);
    p.setPen(QPen(QColor(0, 0, 160), 1));
    for (int y = 4; y <= 12; y += 2)
        p.drawLine(4, y, 11, y);
}
} // namespace

QPixmap pagePicture()
{
    QPixmap pixmap = blank(17);
    QPainter p(&pixmap);
    drawPage(p);
    return pixmap;
}

QPixmap pagePenPicture()
{
    QPixmap pixmap = blank(17);
    QPainter p(&pixmap);
    drawPage(p);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 120, 0), 2.5));
    p.drawLine(QPointF(15, 5), QPointF(8, 14));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(QPointF(8.5, 13.5), QPointF(7, 16));
    return pixmap;
}
