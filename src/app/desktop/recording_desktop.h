#pragma once

#include <QDateTime>
#include <QQueue>
#include <QStringList>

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
    // The answers to the next questions, and the files the next file
    // dialogs pick (empty: cancelled).
    void queueQuestionAnswer(bool yes) { questionAnswers_.enqueue(yes); }
    void queueFileAnswer(const QString& path) { fileAnswers_.enqueue(path); }
    void setClock(const QDateTime& now) { clock_ = now; }

    void showMessage(const QString& text) override;
    void showError(const QString& text) override;
    bool editLogEntry(QString& title, QString& note) override;
    // Printed as "question: TEXT"; a question with no queued answer is
    // answered No, which keeps what is there.
    bool askQuestion(const QString& text) override;
    // Printed as "filedialog: TITLE|FOLDER"; a dialog with no queued
    // answer takes the file it suggests, as a click on its Save or Open.
    QString chooseFile(const FileChoice& choice) override;
    // Printed, and always taken by a program.
    void openDocument(const QString& path, std::function<void()> onFailure) override;
    void startEditor(const QString& path, std::function<void()> onFailure) override;
    QDateTime now() const override;
    // The runner's desktop has a tray, so that going there and back can
    // be played through.
    bool trayAvailable() const override { return true; }
    void showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown,
        QList<TrayCommand> menu) override;
    void removeTrayIcon() override
    {
        trayClick_ = nullptr;
        trayMenu_.clear();
    }
    bool trayIconShown() const override { return static_cast<bool>(trayClick_); }
    // The left mouse button going down on the icon, when there is one.
    void clickTrayIcon();
    QString trayTip() const { return trayTip_; }
    // The texts of the icon's right-click menu, and choosing one of them;
    // false when the menu has no such command.
    QStringList trayMenu() const;
    bool chooseTrayCommand(const QString& text);

private:
    void print(const char* kind, const QString& text);

    std::ostream* out_;
    QQueue<Answer> answers_;
    QQueue<bool> questionAnswers_;
    QQueue<QString> fileAnswers_;
    std::optional<QDateTime> clock_;
    std::function<void()> trayClick_;
    QList<TrayCommand> trayMenu_;
    QString trayTip_;
};

// One output line's worth of text: carriage returns and line feeds shown
// as "\r" and "\n".
QString printableLine(const QString& text);
