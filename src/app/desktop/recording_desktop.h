#pragma once

#include <QDateTime>
#include <QQueue>

#include <optional>
#include <ostream>

#include "desktop.h"

// A desktop that shows nothing: every box, dialog and launch becomes a
// line of output, and the log entry dialog takes queued answers. Used by
// the scenario runner, the tests and the benchmarks.
class RecordingDesktop : public Desktop {
public:
    explicit RecordingDesktop(std::ostream* out) : out_(out) {}

    struct Answer {
        bool ok = false;
        std::optional<QString> title;
        std::optional<QString> note;
    };
    void queueAnswer(Answer answer) { answers_.enqueue(std::move(answer)); }
    void setClock(const QDateTime& now) { clock_ = now; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool editLogEntry(QString& title, QString& note) override;
    bool openDocument(const QString& path) override;
    bool startEditor(const QString& path) override;
    QDateTime now() const override;
    // The runner's desktop has a tray, so that going there and back can
    // be played through.
    bool trayAvailable() const override { return true; }
    void showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown) override;
    void removeTrayIcon() override { trayClick_ = nullptr; }
    bool trayIconShown() const override { return static_cast<bool>(trayClick_); }
    // The left mouse button going down on the icon, when there is one.
    void clickTrayIcon();
    QString trayTip() const { return trayTip_; }

private:
    void print(const char* kind, const QString& text);

    std::ostream* out_;
    QQueue<Answer> answers_;
    std::optional<QDateTime> clock_;
    std::function<void()> trayClick_;
    QString trayTip_;
};

// One output line's worth of text: carriage returns and line feeds shown
// as "\r" and "\n".
QString printableLine(const QString& text);
