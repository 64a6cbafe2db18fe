/*
 * A line edit that lets its owner inspect or change text on the way in and out. A key press is
 * first tried as an editing shortcut, then turned into a character for the key filter, and what is
 * left goes to QLineEdit. Pastes from the shortcut, the context menu and the middle button meet in
 * pasteText, where the paste filter runs; drops from elsewhere are filtered in dropEvent. Copy and
 * cut share copySelection, so both apply the whole-copy filter.
 */
#include "filter_edit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

FilterEdit::FilterEdit(QWidget* parent) : QLineEdit(parent) {}

int FilterEdit::caretPosition() const
{
    return hasSelectedText() ? selectionStart() : cursorPosition();
}

QChar FilterEdit::keyCharacter(const QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return QChar(8);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(13);
    if (key == Qt::Key_Escape)
        return QChar(27);
    // Ctrl+C, for example, gives 3. This comes before the text test, so the result does not depend
    // on what text the platform attaches to the key.
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    const QString text = event->text();
    // 0x7f is left out so that Delete counts as a key without a character. Text of two UTF-16
    // units, such as an emoji, gives none either and goes past the key filter.
    if (text.size() == 1 && text[0].unicode() != 0 && text[0].unicode() != 0x7f)
        return text[0];
    return QChar();
}

bool FilterEdit::event(QEvent* event)
{
    // A disabled field takes no focus, so a click on it would leave the
    // keys going to whatever field had them, out of the user's sight.
    if (event->type() == QEvent::MouseButtonPress && !isEnabled()) {
        if (QWidget* focused = window()->focusWidget())
            focused->clearFocus();
    }
    return QLineEdit::event(event);
}

bool FilterEdit::runEditShortcut(QKeyEvent* event)
{
    // A plain printable key is none of them, and typing stays cheap.
    if (event->modifiers() == Qt::NoModifier && event->key() < Qt::Key_Escape)
        return false;
    // Matched before the key filter runs, so a filter that discards control characters cannot
    // block these shortcuts.
    if (event->matches(QKeySequence::Paste))
        pasteClipboard();
    else if (event->matches(QKeySequence::Copy))
        copySelection();
    else if (event->matches(QKeySequence::Cut))
        cutSelection();
    else if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Undo)
        || event->matches(QKeySequence::Redo))
        QLineEdit::keyPressEvent(event);
    else
        return false;
    event->accept();
    return true;
}

void FilterEdit::keyPressEvent(QKeyEvent* event)
{
    if (runEditShortcut(event))
        return;
    const QChar character = keyCharacter(event);
    if (keyFilter_ && !character.isNull()) {
        // The filter works on a copy, which is compared with the original to tell discarded,
        // replaced and unchanged characters apart.
        QChar key = character;
        keyFilter_(key);
        if (key.isNull()) {
            event->accept();
            return;
        }
        if (key != character) {
            // Qt's key codes for letters are those of the capitals, hence toUpper; the text keeps
            // the filter's own case. If a filter turns a comma into a point, QLineEdit sees a
            // point being typed.
            QKeyEvent replaced(event->type(), key.toUpper().unicode(), event->modifiers(), QString(key),
                event->isAutoRepeat());
            QLineEdit::keyPressEvent(&replaced);
            // Qt looks at the original event to decide whether the key was handled, so the outcome
            // is copied back.
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void FilterEdit::mousePressEvent(QMouseEvent* event)
{
    pressedInside_ = event->button() == Qt::LeftButton;
    QLineEdit::mousePressEvent(event);
}

void FilterEdit::mouseReleaseEvent(QMouseEvent* event)
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        // The X11 middle-button paste, through the same filter.
        deselect();
        pasteText(clipboard->text(QClipboard::Selection));
        pressedInside_ = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    const bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the signal, so a slot that runs further events finds no press pending.
    pressedInside_ = false;
    if (click)
        Q_EMIT clicked();
}

QMenu* FilterEdit::createContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    // The menu's own Cut, Copy and Paste would bypass the filters: the
    // actions are found by the texts QLineEdit gives them.
    const struct {
        const char* text;
        void (FilterEdit::*command)();
    } commands[] = {
        {QT_TRANSLATE_NOOP("QLineEdit", "Cu&t"), &FilterEdit::cutSelection},
        {QT_TRANSLATE_NOOP("QLineEdit", "&Copy"), &FilterEdit::copySelection},
        {QT_TRANSLATE_NOOP("QLineEdit", "&Paste"), &FilterEdit::pasteClipboard},
    };
    for (QAction* action : menu->actions()) {
        // The text may carry its shortcut after a tab: "Cu&t" is followed by a tab and "Ctrl+X",
        // and only the first part is compared.
        const QString name = action->text().section(QLatin1Char('\t'), 0, 0);
        for (const auto& command : commands) {
            if (name == QLineEdit::tr(command.text)) {
                // Qt's own slot has to go first, or one click would run both commands and paste
                // twice.
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, command.command);
            }
        }
    }
    return menu;
}

void FilterEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void FilterEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Text dragged within the field is already part of it, so it moves unfiltered.
    if (!pasteFilter_ || event->source() == this || !data->hasText()) {
        QLineEdit::dropEvent(event);
        return;
    }
    QMimeData filtered;
    filtered.setText(pasteFilter_(data->text()));
    QDropEvent dropped(event->position(), event->possibleActions(), &filtered, event->buttons(), event->modifiers(),
        event->type());
    dropped.setDropAction(event->dropAction());
    QLineEdit::dropEvent(&dropped);
    // The drag's source learns from the original event whether the text was copied or moved, so
    // the action goes back to it.
    event->setDropAction(dropped.dropAction());
    event->setAccepted(dropped.isAccepted());
}

void FilterEdit::pasteText(const QString& text)
{
    // Empty text is let through when something is selected: the paste then removes the selection.
    if (isReadOnly() || (text.isEmpty() && !hasSelectedText()))
        return;
    const QString pasted = pasteFilter_ ? pasteFilter_(text) : text;
    // The outcome is worked out on a copy first. Pasting "12" over a selected "12" gives the same
    // text, and returning there leaves the undo history and the selection alone.
    QString result = this->text();
    if (hasSelectedText())
        result.replace(selectionStart(), selectedText().size(), pasted);
    else
        result.insert(cursorPosition(), pasted);
    if (result == this->text())
        return;
    // Undone in one step of its own, as Qt's own paste is.
    endUndoStep();
    insert(pasted);
    endUndoStep();
}

void FilterEdit::endUndoStep()
{
    // QLineEdit offers no call for it, but every caret move ends the step
    // being recorded: move away and back, then restore the selection.
    if (text().isEmpty())
        return;
    const int caret = cursorPosition();
    const int start = hasSelectedText() ? selectionStart() : -1;
    const int length = static_cast<int>(selectedText().size());
    // Position 1 exists because empty text has returned above. The move also drops the selection,
    // which is why its start and length were read first.
    setCursorPosition(caret == 0 ? 1 : 0);
    if (start < 0)
        setCursorPosition(caret);
    else if (caret == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

void FilterEdit::pasteClipboard() { pasteText(QGuiApplication::clipboard()->text()); }

void FilterEdit::copySelection()
{
    // Hidden text, as in a password field, never reaches the clipboard.
    if (!hasSelectedText() || echoMode() != QLineEdit::Normal)
        return;
    QString copied = selectedText();
    // Equal lengths mean that everything is selected; a partial copy goes out as it stands.
    if (wholeCopyFilter_ && copied.size() == text().size())
        copied = wholeCopyFilter_(copied);
    QGuiApplication::clipboard()->setText(copied);
}

void FilterEdit::cutSelection()
{
    if (!hasSelectedText() || isReadOnly() || echoMode() != QLineEdit::Normal)
        return;
    // Has to come before del(), which removes the selection that is copied.
    copySelection();
    del();
}
