#include "program_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include "app_look.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "splash_screen.h"
#include "trade_store.h"

#include <cstring>
#include <iostream>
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

namespace {

int exportTrades(const QString& file)
{
    const storage::ProgramFiles files = storage::locateProgramFiles(QCoreApplication::applicationDirPath());
    const QString database = storage::tradeDatabasePath(files.tradeLog);
    const auto fail = [](const QString& text) {
        std::cerr << "brelkin: " << text.toLocal8Bit().constData() << std::endl;
        return 1;
    };
    if (database.isEmpty())
        return fail(QStringLiteral("no trade database: %1").arg(storage::noHomeFolderReason()));
    // No database yet: the header alone, and no database made for it.
    storage::TradeStore store(QFileInfo::exists(database) ? database : QStringLiteral(":memory:"));
    QString notice;
    QString error;
    if (!store.open(&notice, &error))
        return fail(error);
    if (!notice.isEmpty())
        std::cerr << "brelkin: " << notice.toLocal8Bit().constData() << std::endl;
    if (!store.exportCsv(file, &error))
        return fail(error);
    return 0;
}

} // namespace

std::optional<int> runCommandLine(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--export-trades") != 0)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    if (argc != 3 || argv[2][0] == '\0') {
        std::cerr << "usage: brelkin --export-trades FILE" << std::endl;
        return 1;
    }
    return exportTrades(QString::fromLocal8Bit(argv[2]));
}
