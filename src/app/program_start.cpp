#include "program_start.h"

#include <QApplication>

#include "app_look.h"
#include "main_form.h"
#include "qt_desktop.h"

void prepareApplication(QApplication& app)
{
    setUpAppLook();
    app.setApplicationName(QString::fromLatin1(kApplicationTitle));
    app.setWindowIcon(brelkinIcon());
}

int runBrelkin(QApplication& app)
{
    prepareApplication(app);
    QtDesktop desktop;
    TMainForm form(desktop, QApplication::applicationDirPath());
    desktop.createLogEntryDialog();
    app.setQuitOnLastWindowClosed(true);
    const int status = app.exec();
    form.FormDestroy();
    return status;
}
