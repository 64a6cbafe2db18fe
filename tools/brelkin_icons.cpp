// Writes the program icon for the desktop's icon theme: the scalable
// drawing as SVG and a PNG at each usual size, as hicolor lays them out
// (OUTDIR/scalable/apps/brelkin.svg, OUTDIR/NxN/apps/brelkin.png).
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <iostream>

#include "app_look.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: brelkin-icons OUTDIR\n";
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));

    const QString svgPath = out.filePath(QStringLiteral("scalable/apps/brelkin.svg"));
    QFile svg(svgPath);
    if (!out.mkpath(QStringLiteral("scalable/apps")) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || svg.write(brelkinIconSvg()) < 0) {
        std::cerr << "cannot write " << svgPath.toStdString() << "\n";
        return 1;
    }
    for (int size : brelkinIconSizes()) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString png = out.filePath(folder + QStringLiteral("/brelkin.png"));
        if (!out.mkpath(folder) || !brelkinIconPixmap(size).save(png, "PNG")) {
            std::cerr << "cannot write " << png.toStdString() << "\n";
            return 1;
        }
    }
    return 0;
}
