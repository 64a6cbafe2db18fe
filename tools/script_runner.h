#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>

#include "recording_desktop.h"

class QApplication;
class QWidget;
class MainWindow;

// Plays a scenario script against the real main window, the way a person
// would use it, and prints what the window shows.
class ScriptRunner {
public:
    ScriptRunner(QApplication& app, const QString& folder, std::ostream& out, std::ostream& err);
    ~ScriptRunner();

    // 0 when all went well, 1 when an expectation failed, 2 when the
    // script could not run.
    int run(const std::string& script);

private:
    struct ScriptError {
        QString reason;
    };

    void start();
    void close();
    void execute(const QString& command, const QString& rest, int lineNumber);
    QWidget* control(const QString& name) const;
    bool refuseDisabled(QWidget* widget, const QString& name);
    QString item(const QString& name) const;
    void typeText(QWidget* widget, const QString& text);
    // A real key press with modifiers, e.g. "Ctrl+V", shortcuts included.
    void pressKey(QWidget* widget, const QString& shortcut);
    void printFile(const QString& name);
    void writeFile(const QString& name, const QString& text);
    // mkfifo NAME, symlink NAME TARGET, truncate NAME SIZE, stat NAME.
    void specialFile(const QString& command, const QString& name, const QString& argument);
    void queueAnswer(const QString& rest);

    QString folder_;
    std::ostream& out_;
    std::ostream& err_;
    RecordingDesktop desktop_;
    std::unique_ptr<MainWindow> form_;
    bool failed_ = false;
    bool closedByUser_ = false;
};

// The escapes of a script argument: \\ \r \n \t \b \xHH.
QString unescapeArgument(const QString& text);
