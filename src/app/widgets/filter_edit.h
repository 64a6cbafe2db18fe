#pragma once

#include <QLineEdit>

#include <functional>

class QMenu;

// An edit field whose typed characters first pass a key filter, as the
// old toolkit's key-press event did: the filter sees the character before
// the field does and may discard it by replacing it with QChar(0), or put
// another character in its place. Keys that produce no character (Delete,
// arrows, Home, End) and text that arrives without a key (paste, drag and
// drop) bypass it. The clipboard and undo shortcuts do what the context
// menu's commands do, whatever the filter.
class FilterEdit : public QLineEdit {
    Q_OBJECT
public:
    using KeyFilter = std::function<void(QChar& key)>;
    using TextFilter = std::function<QString(const QString& text)>;

    explicit FilterEdit(QWidget* parent = nullptr);

    void setKeyFilter(KeyFilter filter) { keyFilter_ = std::move(filter); }
    // Text pasted or dropped into the field passes through this first.
    void setPasteFilter(TextFilter filter) { pasteFilter_ = std::move(filter); }
    // What a copy or cut of the whole text puts on the clipboard.
    void setWholeCopyFilter(TextFilter filter) { wholeCopyFilter_ = std::move(filter); }

    // Where a typed character would go: the start of the selection, or the
    // caret when nothing is selected.
    int caretPosition() const;

    // The character a key press stands for, as the old toolkit numbered it:
    // Backspace 8, Ctrl+A..Ctrl+Z 1..26, a printable text itself; QChar()
    // for keys that are no character.
    static QChar keyCharacter(const QKeyEvent* event);

    // A click as the mouse makes it: press and release inside the field.
    void click() { Q_EMIT clicked(); }

    // The context menu, its clipboard commands going through the filters.
    QMenu* createContextMenu();

public Q_SLOTS:
    // A paste of TEXT at the caret, replacing the selection; one that
    // would change nothing does nothing.
    void pasteText(const QString& text);
    void pasteClipboard();
    void copySelection();
    void cutSelection();

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool runEditShortcut(QKeyEvent* event);
    void endUndoStep();

    KeyFilter keyFilter_;
    TextFilter pasteFilter_;
    TextFilter wholeCopyFilter_;
    bool pressedInside_ = false;
};
