#include "program_start.h"

#include <QApplication>

#include "app_look.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "splash_screen.h"

#include <memory>

void prepareApplication(QApplication& app)
{
    setUpAppLook();
    app.setApplicationName(QString::fromLatin1(kApplicationTitle));
    app.setWindowIcon(brelkinIcon());
}

int runBrelkin(QApplication& app)
{
    prepareApplication(app);
    // The splash goes away at the end of this block, also when creating
    // the windows fails.
    QtDesktop desktop;
    std::unique_ptr<MainWindow> form;
    {
        SplashScreen splash;
        splash.showFor(1000);
        form = std::make_unique<MainWindow>(desktop, QApplication::applicationDirPath());
        desktop.setWindow(form.get());
        desktop.createLogEntryDialog();
    }
    app.setQuitOnLastWindowClosed(true);
    QObject::connect(form.get(), &MainWindow::closed, &app, &QApplication::quit);
    const int status = app.exec();
    form->shutDown();
    return status;
}
