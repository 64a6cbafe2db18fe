#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "desktop.h"

class QMenu;
class QSystemTrayIcon;
class LogEntryDialog;

// The real desktop: message boxes that fit the window's screen, the log
// entry dialog, the desktop's opener and the notification area.
class QtDesktop : public Desktop {
public:
    // opener: the program that hands a file to the desktop's program for
    // it, started with the path as its one argument and no shell.
    explicit QtDesktop(const QString& opener = QStringLiteral("xdg-open"));
    ~QtDesktop() override;

    // Creates the log entry dialog, hidden, for use from then on.
    void createLogEntryDialog();
    // The window the boxes belong to: they fit and centre on its screen.
    void setWindow(QWidget* window) { window_ = window; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool editLogEntry(QString& title, QString& note) override;
    bool askQuestion(const QString& text) override;
    QString chooseFile(const FileChoice& choice) override;
    void openDocument(const QString& path, std::function<void()> onFailure) override;
    void startEditor(const QString& path, std::function<void()> onFailure) override;
    QDateTime now() const override;
    bool trayAvailable() const override;
    void showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown,
        QList<TrayCommand> menu) override;
    void removeTrayIcon() override;
    bool trayIconShown() const override;

    // The busy cursor shown while an opener has not answered.
    bool busyCursorShown() const;
    static constexpr int kLongestBusy = 10000; // ms

private:
    void launch(const QString& path, std::function<void()> onFailure);
    static void showBusyCursor(int& pending, bool busy);

    QString opener_;
    QPointer<QWidget> window_;
    std::unique_ptr<LogEntryDialog> logEntryDialog_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    std::unique_ptr<QMenu> trayMenu_;
    std::shared_ptr<int> busyLaunches_ = std::make_shared<int>(0);
};

// The plain message box, sized to fit the screen that holds window
// (a long text scrolls) and centred on it. error adds the error icon.
void showMessageBox(const QString& text, bool error, QWidget* window);
