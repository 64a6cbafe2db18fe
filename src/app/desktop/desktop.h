#pragma once

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

// Everything the windows ask of the desktop around them: modal boxes, the
// log entry dialog, launching documents and the editor, the clock and the
// application-wide cursor. brelkin talks to the real desktop; the scenario
// runner and the tests record instead.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Message texts use "\r" for a line break, as the stored texts do.
    virtual void showMessage(const QString& text) = 0;
    virtual void showError(const QString& text) = 0;

    // Lets the user edit a log entry; false when cancelled.
    virtual bool editLogEntry(QString& title, QString& note) = 0;

    // A question answered Yes or No; true for Yes.
    virtual bool askQuestion(const QString& text) = 0;

    // The desktop's file dialog, to pick a file to read or one to write
    // (a file that exists is the caller's to ask about). It opens in
    // folder with suggested (a name in it) chosen; the file picked, or
    // empty when cancelled.
    struct FileChoice {
        QString title;
        QString folder;
        QString suggested;
        QString filter; // such as "CSV files (*.csv)"
        bool save = false;
    };
    virtual QString chooseFile(const FileChoice& choice) = 0;

    // Hands a document to the program the desktop has for it, without
    // waiting: onFailure runs later, from the event loop, when no program
    // took it. The trade log goes to the desktop's text editor.
    virtual void openDocument(const QString& path, std::function<void()> onFailure) = 0;
    virtual void startEditor(const QString& path, std::function<void()> onFailure) = 0;

    virtual QDateTime now() const = 0;

    // The notification-area icon. Where the desktop has none, the window
    // minimises to the task bar instead of hiding with no way back.
    // A right click on the icon shows its menu of commands.
    struct TrayCommand {
        QString text;
        std::function<void()> run;
    };
    virtual bool trayAvailable() const = 0;
    virtual void showTrayIcon(const QIcon& icon, const QString& tip, std::function<void()> onLeftButtonDown,
        QList<TrayCommand> menu) = 0;
    virtual void removeTrayIcon() = 0;
    virtual bool trayIconShown() const = 0;

    // The wait cursor is one setting for the whole program.
    virtual bool waitCursorShown() const;
    virtual void showWaitCursor(bool wait);
};

// Shows the wait cursor for its lifetime and then puts back the cursor it
// found, however the scope is left.
class WaitCursor {
public:
    explicit WaitCursor(Desktop& desktop) : desktop_(desktop), saved_(desktop.waitCursorShown())
    {
        desktop_.showWaitCursor(true);
    }
    ~WaitCursor() { restore(); }
    void restore() { desktop_.showWaitCursor(saved_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Desktop& desktop_;
    bool saved_;
};

// The text an error box shows: the message, with a full stop added when
// its last character sorts after ".".
QString errorBoxText(const QString& message);
// A problem told on its own, such as a reason the store gives as a part
// of a sentence: with a capital first.
QString problemSentence(const QString& message);

// The text of a box with every control character but the line breaks
// shown visibly: tab as "\t", the others as "\xHH" (NUL as "\x00"). A
// label would cut the text at a NUL or hide the others.
QString visibleControls(const QString& text);

// Turns the "\r" line breaks of a message into "\n" for a Qt label.
QString messageLines(const QString& text);
