/*
 * Starts the program either as a window application run by Qt's event loop or as a one-shot export
 * of the trades. runCommandLine makes its own QCoreApplication once it sees the export switch, and
 * Qt allows one application object at a time, so it has to run before a QApplication exists.
 * Without the switch it creates nothing and leaves the way free for runBrelkin. An export gives
 * exit status 0 on success, and 1 with a line on standard error on failure.
 */
#include "program_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

#include "app_look.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "splash_screen.h"
#include "file_io.h"
#include "trade_store.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <unistd.h>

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
    // Declared outside the block to outlive the splash, and after desktop so that it is destroyed
    // first, while the desktop it was given still exists.
    std::unique_ptr<MainWindow> form;
    {
        SplashScreen splash;
        // Returns only when the second is over; the splash then stays up while the windows are
        // built.
        splash.showFor(1000);
        form = std::make_unique<MainWindow>(desktop, QApplication::applicationDirPath());
        desktop.setWindow(form.get());
        desktop.createLogEntryDialog();
    }
    app.setQuitOnLastWindowClosed(true);
    QObject::connect(form.get(), &MainWindow::closed, &app, &QApplication::quit);
    const int status = app.exec();
    // Runs after the event loop has ended but before the window and the desktop are destroyed.
    form->shutDown();
    return status;
}

namespace {

int exportTrades(const QString& file, bool force)
{
    const storage::ProgramFiles files = storage::locateProgramFiles(QCoreApplication::applicationDirPath());
    const QString database = storage::tradeDatabasePath(files.tradeLog);
    const auto fail = [](const QString& text) {
        std::cerr << "brelkin: " << text.toLocal8Bit().constData() << std::endl;
        return 1;
    };
    if (database.isEmpty())
        return fail(QStringLiteral("no trade database: %1").arg(storage::noHomeFolderReason()));
    const bool toStandardOutput = file == QLatin1String("-");
    const storage::OwnFiles own{files.tradeLog, database};
    // Refused before the database is opened: a refusal changes nothing.
    if (!toStandardOutput) {
        const storage::ExportTarget target = storage::checkExportTarget(file, own);
        // --force allows replacing an existing file, but a target that is not writable is refused
        // even with it.
        if (!target.writable() || (target.kind == storage::ExportTarget::Kind::Existing && !force))
            return fail(storage::exportRefusal(target));
    }
    // No database yet: the header alone, and no database made for it.
    storage::TradeStore store(QFileInfo::exists(database) ? database : QStringLiteral(":memory:"));
    QString notice;
    QString error;
    if (!store.open(&notice, &error))
        return fail(error);
    if (!notice.isEmpty())
        std::cerr << "brelkin: " << notice.toLocal8Bit().constData() << std::endl;
    if (toStandardOutput) {
        // The whole text is read before any of it is written, so a failed read puts no partial
        // table on standard output.
        const QByteArray text = store.csv();
        if (!store.lastError().isEmpty())
            return fail(QStringLiteral("Cannot read the trade database %1: %2").arg(database, store.lastError()));
        if (!storage::writeAll(STDOUT_FILENO, text))
            return fail(QStringLiteral("Cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 0;
    }
    if (!store.exportCsv(file, own, force, &error))
        return fail(error);
    return 0;
}

} // namespace

std::optional<int> runCommandLine(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--export-trades") != 0)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    // --force before or after the file; a file named --force is ./--force.
    bool force = false;
    QStringList names;
    for (int i = 2; i < argc; ++i) {
        // Just the first --force is the switch; a second counts as a name. So "a.csv --force
        // --force" gives two names and ends in the usage line.
        if (std::strcmp(argv[i], "--force") == 0 && !force)
            force = true;
        else
            names << QString::fromLocal8Bit(argv[i]);
    }
    if (names.size() != 1 || names.front().isEmpty()) {
        std::cerr << "usage: brelkin --export-trades [--force] FILE" << std::endl;
        return 1;
    }
    return exportTrades(names.front(), force);
}
