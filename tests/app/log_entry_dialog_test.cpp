/*
 * Tests the modal dialog that edits the title and note of a log entry. editLogEntry returns only
 * once the dialog is closed, so each test first queues its actions with whenShown and then makes
 * the call. The actions run inside that call, and the texts it hands back are checked after it.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "log_entry_dialog.h"

namespace {

// Acts on the dialog once it is up, from inside its modal loop.
void whenShown(LogEntryDialog& dialog, std::function<void()> act)
{
    // The zero timer is queued before the dialog opens and fires once its event loop runs. act has
    // to close the dialog, or editLogEntry does not return.
    QTimer::singleShot(0, &dialog, [&dialog, act] {
        ASSERT_TRUE(dialog.isVisible());
        act();
    });
}

TEST(LogEntryDialog, OkReturnsTheEditedTextsWithCrLf)
{
    LogEntryDialog dialog;
    QString title = QStringLiteral("old title");
    QString note = QStringLiteral("line 1\r\nline 2");
    whenShown(dialog, [&] {
        auto* titleField = dialog.findChild<QLineEdit*>(QStringLiteral("ET_Title"));
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Desc"));
        EXPECT_EQ(titleField->text(), QStringLiteral("old title"));
        // The editor holds plain \n between lines; the \r\n comes back with the result.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("line 1\nline 2"));
        titleField->setText(QStringLiteral("Home v Away"));
        memo->appendPlainText(QStringLiteral("line 3"));
        dialog.findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
    });
    ASSERT_TRUE(dialog.editLogEntry(title, note));
    EXPECT_EQ(title, QStringLiteral("Home v Away"));
    EXPECT_EQ(note, QStringLiteral("line 1\r\nline 2\r\nline 3"));
}

TEST(LogEntryDialog, EscapeCancelsAndLeavesTheTexts)
{
    LogEntryDialog dialog;
    QString title = QStringLiteral("t");
    QString note = QStringLiteral("n");
    whenShown(dialog, [&] {
        // Edited before Escape, so that the old title afterwards shows the edit was dropped.
        dialog.findChild<QLineEdit*>(QStringLiteral("ET_Title"))->setText(QStringLiteral("changed"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
    });
    EXPECT_FALSE(dialog.editLogEntry(title, note));
    EXPECT_EQ(title, QStringLiteral("t"));
    EXPECT_EQ(note, QStringLiteral("n"));
}

TEST(LogEntryDialog, EnteringTheNotePutsTheCaretAtTheEnd)
{
    LogEntryDialog dialog;
    QString title, note = QStringLiteral("generated\r\ntext");
    whenShown(dialog, [&] {
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Desc"));
        // Sent by hand, so the test does not depend on the window really getting the focus.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(memo, &focusIn);
        // "generated\ntext" has 14 characters, so the caret stands at 14.
        EXPECT_EQ(memo->textCursor().position(), memo->toPlainText().size());
        EXPECT_FALSE(memo->textCursor().hasSelection());
        dialog.reject();
    });
    dialog.editLogEntry(title, note);
}

} // namespace
