/*
 * Opens the account dialog from a main window over a temporary folder, then walks its child
 * widgets in three passes: labels, buttons, and input fields. The first two passes fill one map of
 * letters, so a label and a button sharing a letter clash too. The last gathers accessible names
 * and counts them, so the test cannot pass by finding no fields.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sstream>

#include "account_dialog.h"
#include "main_window.h"
#include "recording_desktop.h"

// Every field of the account dialog is reached from the keyboard by a
// letter of its own, and a screen reader names each one differently.
TEST(AccountDialogKeys, EveryFieldHasItsOwnLetterAndName)
{
    QTemporaryDir folder;
    std::ostringstream out;
    RecordingDesktop desktop{&out};
    MainWindow form{desktop, folder.path()};
    form.systemMenuCommand(MainWindow::kAccountsCommand);
    auto* dialog = form.findChild<AccountDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());

    QMap<QString, QString> letters; // mnemonic -> control
    // Qt turns "&Name" into Alt+N whatever the letter's case, so "&Name" and "Ba&nk" clash; text
    // without a marked letter gives an empty string.
    const auto letterOf = [](const QString& text) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        return mnemonic.isEmpty() ? QString() : mnemonic.toString();
    };
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->objectName() == QLatin1String("AC_Message"))
            continue;
        SCOPED_TRACE(label->objectName().toStdString());
        // A label's letter moves the focus to its buddy. The test stops here without one, since
        // the buddy's name is read below.
        ASSERT_NE(label->buddy(), nullptr);
        const QString letter = letterOf(label->text());
        EXPECT_FALSE(letter.isEmpty());
        EXPECT_FALSE(letters.contains(letter)) << letter.toStdString() << " is also " << letters.value(letter).toStdString();
        letters.insert(letter, label->buddy()->objectName());
    }
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
        if (!button->objectName().startsWith(QLatin1String("AC_")))
            continue; // the table's corner
        SCOPED_TRACE(button->objectName().toStdString());
        const QString letter = letterOf(button->text());
        EXPECT_FALSE(letter.isEmpty());
        EXPECT_FALSE(letters.contains(letter)) << letter.toStdString() << " is also " << letters.value(letter).toStdString();
        letters.insert(letter, button->objectName());
    }
    QStringList names;
    for (const QWidget* field : dialog->findChildren<QWidget*>()) {
        if (!qobject_cast<const QLineEdit*>(field) && !qobject_cast<const QComboBox*>(field))
            continue;
        if (field->objectName().isEmpty())
            continue; // a combo box's own line
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_FALSE(field->accessibleName().isEmpty());
        EXPECT_FALSE(names.contains(field->accessibleName()));
        names << field->accessibleName();
    }
    // Changes with each named line edit or combo box added to the dialog or taken out.
    EXPECT_EQ(names.size(), 12);
}
