/*
 * Stands in for the real desktop without showing anything. Each box, dialog and launch goes
 * through print as one "kind: text" line, and the questions and dialogs take their replies from
 * three queues filled beforehand, oldest first. The tray calls print nothing: showTrayIcon keeps
 * the tip, the click handler and the menu, and clickTrayIcon and chooseTrayCommand run what was
 * kept.
 */
#include "recording_desktop.h"

#include <QDir>

QString printableLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}

// With no stream the call does nothing. Line breaks in the text are escaped, so one call stays one
// line, and std::endl flushes it at once.
void RecordingDesktop::print(const char* kind, const QString& text)
{
    if (out_)
        *out_ << kind << ": " << printableLine(text).toStdString() << std::endl;
}

// As the boxes show them.
void RecordingDesktop::showMessage(const QString& text) { print("message", visibleControls(text)); }

void RecordingDesktop::showError(const QString& text) { print("error", visibleControls(text)); }

// An answer is used up even when it is not ok. Title and note are written after that check, so a
// cancelled dialog leaves both alone, and a field the answer does not name keeps the caller's
// text.
bool RecordingDesktop::editLogEntry(QString& title, QString& note)
{
    print("dialog", title + QLatin1Char('|') + note);
    if (answers_.isEmpty())
        return false;
    const Answer answer = answers_.dequeue();
    if (!answer.ok)
        return false;
    if (answer.title)
        title = *answer.title;
    if (answer.note)
        note = *answer.note;
    return true;
}

bool RecordingDesktop::askQuestion(const QString& text)
{
    print("question", visibleControls(text));
    // The empty check must come first: dequeue needs an item to take.
    return !questionAnswers_.isEmpty() && questionAnswers_.dequeue();
}

QString RecordingDesktop::chooseFile(const FileChoice& choice)
{
    print("filedialog", choice.title + QLatin1Char('|') + choice.folder);
    if (fileAnswers_.isEmpty())
        return choice.suggested.isEmpty() ? QString() : QDir(choice.folder).filePath(choice.suggested);
    return fileAnswers_.dequeue();
}

void RecordingDesktop::openDocument(const QString& path, std::function<void()>) { print("open", path); }

void RecordingDesktop::startEditor(const QString& path, std::function<void()>) { print("edit", path); }

QDateTime RecordingDesktop::now() const { return clock_ ? *clock_ : QDateTime::currentDateTime(); }

void RecordingDesktop::showTrayIcon(
    const QIcon&, const QString& tip, std::function<void()> onLeftButtonDown, QList<TrayCommand> menu)
{
    trayTip_ = tip;
    trayClick_ = std::move(onLeftButtonDown);
    trayMenu_ = std::move(menu);
}

QStringList RecordingDesktop::trayMenu() const
{
    QStringList texts;
    for (const TrayCommand& command : trayMenu_)
        texts << command.text;
    return texts;
}

bool RecordingDesktop::chooseTrayCommand(const QString& text)
{
    for (const TrayCommand& command : trayMenu_) {
        if (command.text == text) {
            // The command may remove the icon and its menu meanwhile.
            const std::function<void()> run = command.run;
            run();
            return true;
        }
    }
    return false;
}

void RecordingDesktop::clickTrayIcon()
{
    if (trayClick_) {
        // The handler removes the icon: keep the callback alive meanwhile.
        const std::function<void()> click = trayClick_;
        click();
    }
}
