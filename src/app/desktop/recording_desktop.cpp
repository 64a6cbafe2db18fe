#include "recording_desktop.h"

QString printableLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    line.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return line;
}

void RecordingDesktop::print(const char* kind, const QString& text)
{
    if (out_)
        *out_ << kind << ": " << printableLine(text).toStdString() << std::endl;
}

// As the boxes show them.
void RecordingDesktop::showMessage(const QString& text) { print("message", visibleControls(text)); }

void RecordingDesktop::showError(const QString& text) { print("error", visibleControls(text)); }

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

bool RecordingDesktop::openDocument(const QString& path)
{
    print("open", path);
    return true;
}

bool RecordingDesktop::startEditor(const QString& path)
{
    print("edit", path);
    return true;
}

QDateTime RecordingDesktop::now() const { return clock_ ? *clock_ : QDateTime::currentDateTime(); }

void RecordingDesktop::showTrayIcon(const QIcon&, const QString& tip, std::function<void()> onLeftButtonDown)
{
    trayTip_ = tip;
    trayClick_ = std::move(onLeftButtonDown);
}

void RecordingDesktop::clickTrayIcon()
{
    if (trayClick_) {
        // The handler removes the icon: keep the callback alive meanwhile.
        const std::function<void()> click = trayClick_;
        click();
    }
}
