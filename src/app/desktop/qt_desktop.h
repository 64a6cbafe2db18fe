#pragma once

#include <memory>

#include "desktop.h"

class QSystemTrayIcon;
class LogEntryDialog;

// The real desktop: Qt message boxes, the log entry dialog and
// QDesktopServices.
class QtDesktop : public Desktop {
public:
    QtDesktop();
    ~QtDesktop() override;

    // Creates the log entry dialog, hidden, for use from then on.
    void createLogEntryDialog();

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool editLogEntry(QString& title, QString& note) override;
    bool openDocument(const QString& path) override;
    bool startEditor(const QString& path) override;
    QDateTime now() const override;
    bool trayAvailable() const override;
    void showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown) override;
    void removeTrayIcon() override;
    bool trayIconShown() const override;

private:
    std::unique_ptr<LogEntryDialog> logEntryDialog_;
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
};
