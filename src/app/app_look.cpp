#include "app_look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleFactory>

#include <algorithm>

namespace {
// Debian's fonts-wine redraws the classic face; it is a bitmap font that
// fontconfig skips, so it has to be added by hand.
const char* const kClassicFontFile = "/usr/share/wine/fonts/ms_sans_serif.ttf";
bool classicFontLoaded = false;
bool classicFontFits = false;

// The largest scale of any screen: the pictures are drawn for it.
qreal largestDevicePixelRatio()
{
    qreal ratio = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        ratio = std::max(ratio, screen->devicePixelRatio());
    return ratio;
}
} // namespace

bool classicFaceFits(qreal devicePixelRatio)
{
    // Qt draws a bitmap face from its nearest strike and only spaces the
    // glyphs for the scaled size: "B re lk in" at twice the scale.
    return qFuzzyCompare(devicePixelRatio, qreal(1));
}

bool classicFaceInUse() { return classicFontLoaded && classicFontFits; }

void setUpAppLook()
{
    classicFontLoaded = QFontDatabase::addApplicationFont(QString::fromLatin1(kClassicFontFile)) >= 0;
    classicFontFits = true;
    for (const QScreen* screen : QGuiApplication::screens())
        classicFontFits = classicFontFits && classicFaceFits(screen->devicePixelRatio());
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(style);
    QApplication::setFont(brelkinFont(QStringLiteral("window")));
}

QFont brelkinFont(const QString& role)
{
    QFont font;
    if (role == QLatin1String("window") && classicFaceInUse()) {
        font.setFamily(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(13);
    } else {
        // The classic face has no 11-pixel strike, nor any strike for a
        // scaled screen; Liberation Sans at 11 px has the widths of the
        // layout's small font and of the 13-px classic face alike.
        font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
        font.setPixelSize(11);
    }
    font.setBold(role == QLatin1String("smallbold"));
    font.setStyleStrategy(QFont::NoSubpixelAntialias);
    return font;
}

namespace {
// A transparent square of logical size, with pixels for the largest
// screen scale so that the pictures stay sharp.
QPixmap blank(int size)
{
    const qreal ratio = largestDevicePixelRatio();
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// A bold glyph as an outline, centred on a point of the icon square.
QPainterPath glyphPath(const QString& glyph, const QPointF& centre)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(112);
    font.setBold(true);
    QPainterPath path;
    path.addText(0, 0, font, glyph);
    // Glyph outlines are drawn for the nonzero rule; overlapping strokes
    // such as the bar of "$" would leave holes under even-odd.
    path.setFillRule(Qt::WindingFill);
    const QRectF box = path.boundingRect();
    return path.translated(centre - box.center());
}
} // namespace

QList<IconShape> brelkinIconShapes()
{
    // Frames as rings and the yellow half under the whole square, so no
    // seam shows between the parts at any size.
    QPainterPath blueRing = rectPath(QRectF(0, 0, 256, 256)).subtracted(rectPath(QRectF(14, 14, 228, 228)));
    QPainterPath redRing = rectPath(QRectF(14, 14, 228, 228)).subtracted(rectPath(QRectF(26, 26, 204, 204)));
    QPainterPath yellow = rectPath(QRectF(26, 26, 204, 204));
    QPainterPath green;
    green.moveTo(26, 26);
    green.lineTo(230, 26);
    green.lineTo(26, 230);
    green.closeSubpath();
    return {
        {yellow, QColor(255, 221, 0)},
        {green, QColor(0, 150, 60)},
        {blueRing, QColor(20, 60, 200)},
        {redRing, QColor(215, 20, 20)},
        {glyphPath(QStringLiteral("%"), QPointF(88, 88)), Qt::black},
        {glyphPath(QStringLiteral("$"), QPointF(170, 168)), Qt::black},
    };
}

QPixmap brelkinIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    p.setPen(Qt::NoPen);
    for (const IconShape& shape : brelkinIconShapes())
        p.fillPath(shape.path, shape.color);
    return pixmap;
}

namespace {
QString svgNumber(qreal value) { return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

QString svgPathData(const QPainterPath& path)
{
    QString data;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = svgNumber(e.x) + QLatin1Char(' ') + svgNumber(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement: data += QStringLiteral("M") + point; break;
        case QPainterPath::LineToElement: data += QStringLiteral("L") + point; break;
        case QPainterPath::CurveToElement: data += QStringLiteral("C") + point; break;
        case QPainterPath::CurveToDataElement: data += QLatin1Char(' ') + point; break;
        }
    }
    return data;
}
} // namespace

QByteArray brelkinIconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
                                 "<title>Brelkin</title>\n");
    for (const IconShape& shape : brelkinIconShapes()) {
        const char* rule = shape.path.fillRule() == Qt::WindingFill ? "nonzero" : "evenodd";
        svg += QStringLiteral("<path fill=\"%1\" fill-rule=\"%2\" d=\"%3\"/>\n")
                   .arg(shape.color.name(), QLatin1String(rule), svgPathData(shape.path));
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QList<int> brelkinIconSizes() { return {16, 24, 32, 48, 64, 128, 256}; }

QIcon brelkinIcon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (int size : brelkinIconSizes())
            made.addPixmap(brelkinIconPixmap(size));
        return made;
    }();
    return icon;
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
