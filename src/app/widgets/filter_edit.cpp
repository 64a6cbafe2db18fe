#include "filter_edit.h"

#include <QKeyEvent>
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
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(key - Qt::Key_A + 1);
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() != 0x7f)
        return text[0];
    return QChar();
}

void FilterEdit::keyPressEvent(QKeyEvent* event)
{
    const QChar character = keyCharacter(event);
    if (keyFilter_ && !character.isNull()) {
        QChar key = character;
        keyFilter_(key);
        if (key.isNull()) {
            event->accept();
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
    QLineEdit::mouseReleaseEvent(event);
    const bool click = pressedInside_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressedInside_ = false;
    if (click)
        Q_EMIT clicked();
}
