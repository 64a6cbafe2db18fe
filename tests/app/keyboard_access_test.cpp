/*
 * Checks that the main window can be worked and read without a mouse. Each test opens its own
 * window on a temporary folder with a recording desktop, and most type odds with simulated keys
 * first. The outcome is then read from the accessibility tree, from the fields and labels, from
 * the hints or from what the desktop recorded. Shortcuts are sent to an edit field, so they have
 * to work while the user is typing. The window must be active for that, which the helper sees to
 * when it is built.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sstream>

#include "main_window.h"
#include "recording_desktop.h"

namespace {

// The form is declared last because it is built from the folder and the desktop, and so it is also
// the first to be destroyed. Loops build a new Window for each case where earlier text or recorded
// output would spoil the comparison.
struct Window {
    QTemporaryDir folder;
    std::ostringstream out;
    RecordingDesktop desktop{&out};
    MainWindow form{desktop, folder.path()};

    Window() { activate(); }
    // Shortcuts go to the active window only.
    void activate()
    {
        // Activation may take effect only as events are handled, so they are run before a key is
        // sent.
        form.activateWindow();
        QApplication::processEvents();
    }

    template <class T = QWidget>
    T* control(const char* name) { return form.findChild<T*>(QString::fromLatin1(name)); }
    // Types at the cursor and replaces nothing: text already there has to be removed with \b in
    // the typed string.
    void type(const char* field, const char* text)
    {
        control<QLineEdit>(field)->setFocus();
        QTest::keyClicks(control<QLineEdit>(field), QString::fromLatin1(text));
    }
};

// Every named control of the window as a screen reader finds it: its
// accessible name, keyed by the control's objectName.
struct Found {
    QString name;
    QString value;
};
// Goes depth first through the tree; a node without a usable objectName is not recorded, but its
// children are still visited. found keeps one entry per objectName, the last one met, while names
// keeps a name as often as it occurs, which lets the caller count duplicates.
void walk(QAccessibleInterface* node, QMap<QString, Found>& found, QStringList& names)
{
    // A node may stand for no QObject and give a null object(); it then counts as unnamed.
    const QString objectName = node->object() ? node->object()->objectName() : QString();
    if (!objectName.isEmpty() && !objectName.startsWith(QLatin1String("qt_"))) {
        found.insert(objectName, {node->text(QAccessible::Name), node->text(QAccessible::Value)});
        // The window's own name is its caption, which the caption bar shows.
        if (node->object() != node->object()->parent() && objectName != QLatin1String("MainWindow"))
            names << node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            walk(child, found, names);
}

TEST(KeyboardAccess, EveryControlIsNamedUniquelyWithItsValue)
{
    Window w;
    // With both odds in, the results hold figures instead of blanks, so their values can be
    // compared too.
    w.type("ET_Input1", "2.10");
    w.type("ET_Input2", "2.05");

    QMap<QString, Found> found;
    QStringList names;
    walk(QAccessible::queryAccessibleInterface(&w.form), found, names);

    // Containers need no name of their own.
    const QStringList containers = {QStringLiteral("MainWindow"), QStringLiteral("GroupBox1"),
        QStringLiteral("mxCaptionBarButtons1")};
    QStringList seen;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        if (containers.contains(it.key()))
            continue;
        EXPECT_FALSE(it->name.isEmpty());
        // A label without an accessible name is named by its own text, and an empty price shows
        // "-", so this name would mean that none was set.
        EXPECT_NE(it->name, QStringLiteral("-"));
        // Counted in names, because found is keyed by control and does not show that two controls
        // share a name.
        EXPECT_EQ(names.count(it->name), 1) << it->name.toStdString();
        // Every price, result and field tells its current text.
        if (auto* label = w.control<QLabel>(it.key().toLatin1().constData()); label && label->property("valueName").isValid()) {
            EXPECT_EQ(it->value, label->text());
        }
        if (auto* field = w.control<QLineEdit>(it.key().toLatin1().constData())) {
            EXPECT_EQ(it->value, field->text());
        }
        seen << it.key();
    }
    // Every control of the calculator is in the tree.
    for (QWidget* control : w.form.findChildren<QWidget*>()) {
        // The loop above cannot notice a widget that the tree leaves out, so here the widgets are
        // listed from the form and looked up in what was found.
        if (!control->objectName().isEmpty() && !control->objectName().startsWith(QLatin1String("qt_"))) {
            EXPECT_TRUE(found.contains(control->objectName())) << control->objectName().toStdString();
        }
    }

    // The figures follow from the odds: 1/2.10 + 1/2.05 = 0.9640, so Arbs is 96.40% and the
    // remaining 3.60% is profit. $100.00 splits in the ratio 0.4762 to 0.4878 into $49.40 and
    // $50.60. These return 49.40 x 2.10 = 103.74 and 50.60 x 2.05 = 103.73, hence the cent between
    // the two profits. The American odds are (2.10 - 1) x 100 = 110.00.
    const struct {
        const char* control;
        const char* name;
        const char* value;
    } legs[] = {
        {"ET_Input1", "Odds of outcome 1", "2.10"},
        {"ET_Input2", "Odds of outcome 2", "2.05"},
        {"ET_Invest1", "Stake on outcome 1", "$49.40"},
        {"ET_Invest2", "Stake on outcome 2", "$50.60"},
        {"Lbl_US1", "American odds of outcome 1", "110.00"},
        {"Lbl_EU2", "Decimal odds of outcome 2", "2.05"},
        {"Lbl_UK3", "British odds on line 3", "-"},
        {"Pnl_DollarReturn1", "Expected return on outcome 1", "$103.74"},
        {"Pnl_DollarProfit2", "Profit on outcome 2", "$3.73"},
        {"Pnl_PercentProfit1", "Percent profit on outcome 1", "3.74%"},
        {"Pnl_Arbs", "Arbs from given odds", "96.40%"},
        {"Pnl_Profit", "% of winnings that is profit", "3.60%"},
        {"Pnl_TotalBets", "Total bets", "$100.00"},
        {"ChkBx_Comm1", "Commission on outcome 1", ""},
        {"ET_Comm2", "Commission percent on outcome 2", ""},
    };
    for (const auto& leg : legs) {
        SCOPED_TRACE(leg.control);
        // value() gives an empty Found for a control that was not met, so a missing one fails here
        // on its name.
        EXPECT_EQ(found.value(QString::fromLatin1(leg.control)).name, QString::fromLatin1(leg.name));
        // An empty value in the table means that the value is not checked.
        if (*leg.value) {
            EXPECT_EQ(found.value(QString::fromLatin1(leg.control)).value, QString::fromLatin1(leg.value));
        }
    }
}

// The reader is fetched once and asked before and after the odds are typed, so a text copied when
// it was made would fail. The lay odds in the description follow from the decimal odds: 2.10 /
// (2.10 - 1) = 1.9091.
TEST(KeyboardAccess, AValueIsReadAnewAsItChanges)
{
    Window w;
    auto* arbs = w.control<QLabel>("Pnl_Arbs");
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(arbs);
    EXPECT_EQ(reader->text(QAccessible::Value), QString());
    w.type("ET_Input1", "2.10");
    w.type("ET_Input2", "2.05");
    EXPECT_EQ(reader->text(QAccessible::Value), QStringLiteral("96.40%"));
    EXPECT_EQ(reader->text(QAccessible::Name), QStringLiteral("Arbs from given odds"));
    w.control<QAbstractButton>("SpdBtn_Maximise1")->click();
    for (const char* name : {"Pnl_DollarProfit1", "Pnl_DollarProfit2", "ET_Invest1"}) {
        SCOPED_TRACE(name);
        QWidget* control = w.control(name);
        // The list mixes labels and an edit field, so the text is taken through whichever class
        // fits.
        const QString text = qobject_cast<QLabel*>(control) ? qobject_cast<QLabel*>(control)->text()
                                                           : qobject_cast<QLineEdit*>(control)->text();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Value), text);
    }
    // The decimal odds tell their lay odds as well, as their hint does.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(w.control("Lbl_EU1"))->text(QAccessible::Description),
        QStringLiteral("Lay=1.9091"));
}

// Each command from the keyboard, with the focus in an edit field, does
// what its click does, and the field's text stays as it was.
TEST(KeyboardAccess, EveryCommandHasAShortcutThatDoesWhatItsClickDoes)
{
    struct Case {
        const char* control;
        QKeyCombination keys;
        const char* shownHint;
        const char* printed; // what the runner's desktop shows, if anything
    };
    // The last column holds only the start of the recorded output, so what follows it may vary.
    const Case cases[] = {
        {"SpdBtn_Help", Qt::ALT | Qt::Key_A, "About Brelkin (Alt+A)", "message: Brelkin\\r---"},
        {"BtBtn_SaveLog", Qt::ALT | Qt::Key_S, "Save transaction into  log file (Alt+S)", "message: "},
        {"SpdBtn_SaveCommentintoLogfile", Qt::ALT | Qt::Key_N, "Save comments into log file (Alt+N)", "dialog: |"},
        {"mxCaptionReadLogFile", Qt::ALT | Qt::Key_L, "Show Log file (Alt+L)", "message: "},
        {"mxCaptionHelp", Qt::Key_F1, "Show user manual (F1)", "message: Sorry, cannot find "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        Window w;
        auto* field = w.control<QLineEdit>("ET_Input1");
        w.type("ET_Input1", "2.1");
        QTest::keyClick(field, c.keys.key(), c.keys.keyboardModifiers());
        // The command must run without its letter reaching the field.
        EXPECT_EQ(field->text(), QStringLiteral("2.1"));
        EXPECT_EQ(MainWindow::shownHint(w.control(c.control)).toStdString(), c.shownHint);
        EXPECT_EQ(w.out.str().substr(0, std::strlen(c.printed)), c.printed);
    }
}

// Everything the window shows.
std::string shown(const MainWindow& form)
{
    QStringList texts;
    // The enabled state is part of the text, so a command that only switches a field on or off
    // counts as a change.
    for (const QLineEdit* field : form.findChildren<QLineEdit*>())
        texts << field->objectName() + QLatin1Char('=') + field->text() + (field->isEnabled() ? "" : " (disabled)");
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts << label->objectName() + QLatin1Char('=') + label->text();
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Two windows get the same typing, then one gets the shortcut and the other the click; they must
// end alike in their texts and in what their desktops recorded.
TEST(KeyboardAccess, TheCalculatorCommandsRunFromTheKeyboardAsByClick)
{
    const struct {
        const char* control;
        QKeyCombination keys;
    } commands[] = {
        {"SpdBtn_Maximise1", Qt::ALT | Qt::Key_M},
        {"SpdBtn_Maximise2", Qt::ALT | Qt::SHIFT | Qt::Key_M},
        {"SpdBtn_Optimise1", Qt::ALT | Qt::Key_O},
        {"SpdBtn_Optimse2", Qt::ALT | Qt::SHIFT | Qt::Key_O},
        {"SpdBtn_TruncateBets", Qt::ALT | Qt::Key_T},
        {"BtBtn_FindBestVal", Qt::ALT | Qt::Key_B},
        {"Label3", Qt::ALT | Qt::Key_I},
        {"Label4", Qt::ALT | Qt::Key_C},
        {"Label5", Qt::ALT | Qt::Key_D},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.control);
        Window byKey;
        Window byClick;
        for (Window* w : {&byKey, &byClick}) {
            w->type("ET_Input1", "2.10");
            w->type("ET_Input2", "2.05");
            // Two backspaces and a 7 edit the stake by hand. The check against the text from
            // before needs a state that each command still changes.
            w->type("ET_Invest1", "\b\b7");
        }
        // Kept because two windows in which nothing happened would also be equal.
        const std::string before = shown(byKey.form);
        // byClick was built last and took the activation, so byKey has to get it back before its
        // shortcut is sent.
        byKey.activate();
        QTest::keyClick(byKey.control<QLineEdit>("ET_Invest1"), command.keys.key(), command.keys.keyboardModifiers());
        // Label3, Label4 and Label5 are reached as plain widgets when they are no QAbstractButton;
        // clicked is then invoked by name.
        if (auto* button = byClick.control<QAbstractButton>(command.control))
            button->click();
        else
            QMetaObject::invokeMethod(byClick.control(command.control), "clicked");
        EXPECT_EQ(shown(byKey.form), shown(byClick.form));
        EXPECT_NE(shown(byKey.form), before);
        EXPECT_EQ(byKey.out.str(), byClick.out.str());
    }
    Window w;
    EXPECT_EQ(MainWindow::shownHint(w.control("Label4")), QStringLiteral("Clear the odds (Alt+C)"));
    EXPECT_EQ(MainWindow::shownHint(w.control("SpdBtn_Optimse2")),
        QStringLiteral("Optimise bet keeping other leg constant (Alt+Shift+O)"));
    // The hint texts themselves stay as designed.
    EXPECT_EQ(w.control("SpdBtn_Optimse2")->toolTip(), QStringLiteral("Optimise bet keeping other leg constant"));
}

// Window managers keep Alt+Space; the keyboard's context-menu keys open the
// window menu wherever the cursor is.
TEST(KeyboardAccess, TheWindowMenuOpensFromKeysTheDesktopLeavesUs)
{
    // The keys are sent straight to the field, so Alt+Space is tried here even where a window
    // manager would keep it.
    const QKeyCombination keys[] = {Qt::SHIFT | Qt::Key_F10, QKeyCombination(Qt::Key_Menu), Qt::ALT | Qt::Key_Space};
    for (const QKeyCombination& key : keys) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        Window w;
        w.type("ET_Input1", "2.1");
        QTest::keyClick(w.control<QLineEdit>("ET_Input1"), key.key(), key.keyboardModifiers());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QStringList items;
        for (const QAction* action : menu->actions())
            items << action->text();
        // An edit field's own context menu would be a QMenu too; this entry tells the window menu
        // from it.
        EXPECT_TRUE(items.contains(QStringLiteral("Read LOG file")));
        EXPECT_EQ(w.control<QLineEdit>("ET_Input1")->text(), QStringLiteral("2.1"));
        // A menu left open could be taken for the active popup of the next case.
        menu->close();
    }
    Window w;
    EXPECT_EQ(MainWindow::shownHint(w.control("SystemMenu")), QStringLiteral("System menu (Shift+F10)"));
}

// What a button does that its name does not say shows where the mouse
// rests, under the hint and its shortcut.
TEST(KeyboardAccess, TipsSayWhatTheNamesCannot)
{
    Window w;
    const QString bestBet = MainWindow::shownTip(w.control("BtBtn_FindBestVal"));
    EXPECT_TRUE(bestBet.startsWith(MainWindow::shownHint(w.control("BtBtn_FindBestVal")) + QLatin1Char('\n')));
    EXPECT_TRUE(bestBet.contains(QStringLiteral("more than the investment")));
    EXPECT_TRUE(MainWindow::shownTip(w.control("SpdBtn_Maximise2")).contains(QStringLiteral("a few cents below")));
    // The leading line break requires the sentence to start a line of its own.
    EXPECT_TRUE(MainWindow::shownTip(w.control("Pnl_Profit")).contains(QStringLiteral("\nBefore commission")));
    EXPECT_TRUE(MainWindow::shownTip(w.control("ET_Input3")).contains(QStringLiteral("150.0")));
    // The stored hint texts stay as designed.
    EXPECT_EQ(w.control("BtBtn_FindBestVal")->toolTip(), MainWindow::shownHint(w.control("BtBtn_FindBestVal")).section(QStringLiteral(" ("), 0, 0));
}

} // namespace
