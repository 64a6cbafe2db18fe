/*
 * Bends what is typed, pasted or copied to the kind of the field. A typed comma is swapped for a
 * point before the base class sees the key, while text that arrives whole is repaired afterwards,
 * from textEdited. Copying by key and by menu ends in the same routine, so both give the bare
 * amount.
 */
#include "multiway_edit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include "market/field_text.h"
#include "multiway.h"
#include "number_text.h"

MultiwayEdit::MultiwayEdit(QWidget* parent) : FilterEdit(parent)
{
    // Connected before the window's own handlers, so they read the
    // normalised text.
    connect(this, &QLineEdit::textEdited, this, &MultiwayEdit::normalisePastedNumber);
}

QString MultiwayEdit::bareAmount(const QString& text)
{
    return QString::fromStdString(calc::bareAmount(text.toStdString()));
}

void MultiwayEdit::copyBareAmount()
{
    // Without a selection the whole field is copied; an empty field leaves the clipboard as it
    // was.
    const QString source = hasSelectedText() ? selectedText() : text();
    if (!source.isEmpty())
        QGuiApplication::clipboard()->setText(bareAmount(source));
}

void MultiwayEdit::keyPressEvent(QKeyEvent* event)
{
    if (kind_ == Kind::Stake && (event->matches(QKeySequence::Copy))) {
        copyBareAmount();
        event->accept();
        return;
    }
    if (kind_ != Kind::Text && event->text() == QLatin1String(",")) {
        QKeyEvent point(event->type(), Qt::Key_Period, event->modifiers(), QStringLiteral("."));
        FilterEdit::keyPressEvent(&point);
        // The base class judged the substitute key, so its verdict is carried back to the real
        // event.
        event->setAccepted(point.isAccepted());
        return;
    }
    FilterEdit::keyPressEvent(event);
}

void MultiwayEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    if (kind_ == Kind::Stake) {
        for (QAction* action : menu->actions()) {
            if (action->objectName() != QLatin1String("edit-copy"))
                continue;
            action->disconnect();
            // Enabled without a selection too, since the whole text is copied then.
            action->setEnabled(!text().isEmpty());
            connect(action, &QAction::triggered, this, &MultiwayEdit::copyBareAmount);
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}

// Calling setText here can't loop back, because QLineEdit emits textEdited for the user's edits
// only.
void MultiwayEdit::normalisePastedNumber()
{
    if (kind_ == Kind::Text) {
        const QString line = asOneLine(text());
        if (line != text()) {
            // asOneLine swaps character for character, so the length holds and the old caret
            // position still fits.
            const int caret = cursorPosition();
            setText(line);
            setCursorPosition(caret);
        }
        return;
    }
    if (!text().contains(QLatin1Char(',')) || (kind_ == Kind::Odds && commaIsDecimal_))
        return;
    const std::string typed = text().toStdString();
    const QString normal = QString::fromStdString(
        kind_ == Kind::Odds ? calc::normaliseOddsText(typed) : calc::normaliseNumberText(typed));
    // Unchanged text is not set again, since setText would drop the undo history and move the
    // caret.
    if (normal != text())
        setText(normal);
}

QString asOneLine(QString text)
{
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    return text;
}

bool isClipboardControl(QChar key)
{
    const char16_t c = key.unicode();
    // Ctrl with a letter arrives as the letter's place in the alphabet: C is 3, V is 22.
    return c == 1 || c == 3 || c == 22 || c == 24 || c == 25 || c == 26;
}
