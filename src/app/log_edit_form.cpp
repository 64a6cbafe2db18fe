/*
 * Lets the user edit a title and a note in a modal dialog: EditLogEntry fills the fields, waits in
 * exec and copies them back on acceptance, while the event handlers put the caret in the title on
 * activation and at the end of the note on entry.
 */
#include "log_edit_form.h"
#include "ui_log_edit_form.h"

#include <QEvent>
#include <QTextCursor>

#include "app_look.h"

TFormLogSave::TFormLogSave(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TFormLogSave>())
{
    ui_->setupUi(this);
    setWindowIcon(pagePenPicture());
    // setupUi has given the form its size by now, so this freezes the size it was designed with.
    setFixedSize(size());
    ui_->Memo_Desc->installEventFilter(this);
}

TFormLogSave::~TFormLogSave() = default;

bool TFormLogSave::EditLogEntry(QString& title, QString& note)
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

bool TFormLogSave::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool TFormLogSave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->Memo_Desc && event->type() == QEvent::FocusIn)
        Memo_DescEnter();
    // The focus event is only observed here and passed on, so the note still takes the focus.
    return QDialog::eventFilter(watched, event);
}

void TFormLogSave::FormActivate() { ui_->ET_Title->setFocus(Qt::ActiveWindowFocusReason); }

void TFormLogSave::Memo_DescEnter()
{
    // Typing adds to the generated note instead of replacing it.
    QTextCursor cursor = ui_->Memo_Desc->textCursor();
    cursor.movePosition(QTextCursor::End);
    ui_->Memo_Desc->setTextCursor(cursor);
}
