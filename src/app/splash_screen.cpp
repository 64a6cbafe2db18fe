/*
 * Builds a small fixed-size window in the middle of the primary screen and keeps it painted for a
 * given time. showFor blocks its caller and leaves the window visible; hiding it is up to the
 * owner, for instance by destroying it.
 */
#include "splash_screen.h"
#include "ui_splash_screen.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

#include "app_look.h"
#include "desktop.h"

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::SplashScreen>())
{
    ui_->setupUi(this);
    setFixedSize(size());
    QPalette green = ui_->Label1->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    ui_->Label1->setPalette(green);
    ui_->Image1->setPixmap(brelkinIcon().pixmap(32, 32));
    fillText();
    // With no screen the window keeps its default place. On a 1920x1080 screen at the origin, a
    // 400x200 window goes to (959-199, 539-99) = (760, 440).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

SplashScreen::~SplashScreen() = default;

QString SplashScreen::splashText()
{
    return QStringLiteral(" \rBrelkin\r~ One-click to MAXIMISING your Arbitrage Trade ~\rDeveloped by: Tavrel\r \r ");
}

void SplashScreen::fillText() { ui_->Label1->setText(messageLines(splashText())); }

void SplashScreen::showFor(int milliseconds)
{
    show();
    // Paints at once instead of waiting for the event loop.
    repaint();
    // Keep painting through the pause; a blocking sleep could leave the
    // window blank. Input is held back until the main window exists.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        // Keeps the wait from using a full processor core.
        QThread::msleep(10);
    }
}
