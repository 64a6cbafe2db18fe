/*
 * Edits a title and a note of bounded length in a modal dialog: editLogEntry loads the fields,
 * blocks in exec and copies them back on acceptance, while a textChanged slot trims the note and
 * the event hooks place the caret.
 */
#include "log_entry_dialog.h"
#include "ui_log_entry_dialog.h"

#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>

#include "app_look.h"
#include "form_texts.h"

LogEntryDialog::LogEntryDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::LogEntryDialog>())
{
    ui_->setupUi(this);
    setWindowIcon(pagePenPicture());
    setFixedSize(size());
    ui_->ET_Title->setMaxLength(kLongestLogTitle);
    ui_->Memo_Desc->installEventFilter(this);
    // Connected before any text is loaded, so a note passed to editLogEntry is cut to the limit
    // just like one typed or pasted.
    connect(ui_->Memo_Desc, &QPlainTextEdit::textChanged, this, &LogEntryDialog::keepNoteWithinLength);
}

void LogEntryDialog::keepNoteWithinLength()
{
    // characterCount counts the document's closing paragraph mark too.
    QTextDocument* document = ui_->Memo_Desc->document();
    if (document->characterCount() - 1 <= kLongestLogNote)
        return;
    // Were the limit 10, a note of 13 characters would lose its last three, from position 10 on.
    // The removal emits textChanged again, and that nested call returns at the check above.
    QTextCursor cursor(document);
    cursor.setPosition(kLongestLogNote);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

LogEntryDialog::~LogEntryDialog() = default;

bool LogEntryDialog::editLogEntry(QString& title, QString& note)
{
    ui_->ET_Title->setText(title);
    QString lines = note;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    ui_->Memo_Desc->setPlainText(lines);
    if (exec() != QDialog::Accepted)
        return false;
    title = ui_->ET_Title->text();
    note = ui_->Memo_Desc->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return true;
}

bool LogEntryDialog::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        focusTitle();
    return QDialog::event(event);
}

bool LogEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Memo_Desc && event->type() == QEvent::FocusIn)
        selectNoteOnEnter();
    return QDialog::eventFilter(watched, event);
}

void LogEntryDialog::focusTitle() { ui_->ET_Title->setFocus(Qt::ActiveWindowFocusReason); }

// Selects nothing, only moves the caret, which setPlainText leaves at the start of the note.
void LogEntryDialog::selectNoteOnEnter()
{
    // Typing adds to the generated note instead of replacing it.
    QTextCursor cursor = ui_->Memo_Desc->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui_->Memo_Desc->setTextCursor(cursor);
}
