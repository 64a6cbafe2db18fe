/*
 * Switches the program's wait cursor, whose state lives in Qt's override cursor stack and not in a
 * member, and prepares message texts, returning a new string each time.
 */
#include "desktop.h"

#include <QCursor>
#include <QGuiApplication>

bool Desktop::waitCursorShown() const
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

void Desktop::showWaitCursor(bool wait)
{
    if (wait) {
        // Qt stacks override cursors, so nested calls must not push a second one.
        if (!waitCursorShown())
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // One restore pops only the top entry; the loop empties the stack, including cursors set
        // elsewhere.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

QString errorBoxText(const QString& message)
{
    // Letters and digits sort after "."; "!" and ")" sort before it and stay as they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString problemSentence(const QString& message)
{
    QString text = message;
    if (!text.isEmpty() && text.front().isLower())
        text.front() = text.front().toUpper();
    return text;
}

QString messageLines(const QString& text)
{
    QString lines = text;
    // Pairs go first, or "\r\n" would become two line breaks.
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

QString visibleControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Besides those below 0x20, DEL and 0x80 to 0x9F count as controls: 0x1B becomes "\x1B".
        if (u == '\r' || u == '\n' || !(u < 0x20 || (u >= 0x7f && u < 0xa0)))
            shown += c;
        else if (u == '\t')
            shown += QLatin1String("\\t");
        else
            shown += QLatin1String("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    return shown;
}
