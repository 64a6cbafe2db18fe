#pragma once

#include <QLineEdit>

#include <functional>

// An edit field whose typed characters first pass a key filter, as the
// old toolkit's key-press event did: the filter sees the character before
// the field does and may discard it by replacing it with QChar(0). Keys
// that produce no character (Delete, arrows, Home, End) and text that
// arrives without a key (context-menu paste, drag and drop) bypass it.
class FilterEdit : public QLineEdit {
    Q_OBJECT
public:
    using KeyFilter = std::function<void(QChar& key)>;

    explicit FilterEdit(QWidget* parent = nullptr);

    void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }

    // Where a typed character would go: the start of the selection, or the
    // caret when nothing is selected.
    int caretPosition() const;

    // The character a key press stands for, as the old toolkit numbered it:
    // Backspace 8, Ctrl+A..Ctrl+Z 1..26, a printable text itself; QChar()
    // for keys that are no character.
    static QChar keyCharacter(const QKeyEvent* event);

    // A click as the mouse makes it: press and release inside the field.
    void click() { Q_EMIT clicked(); }

Q_SIGNALS:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    KeyFilter keyFilter_;
    bool pressedInside_ = false;
};
