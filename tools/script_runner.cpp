/*
 * Drives the main window from a text script, one command a line, and reports what the window
 * shows. run() starts the window, splits each line into a command and its rest, passes them to
 * execute() and lets events, imports and searches settle before the next line. Commands find
 * widgets by object name through control(), and item() turns the state of the window, the desktop
 * or a widget into text for show and expect. A ScriptError ends the run, while a failed
 * expectation is only remembered. The window may be closed and started again within one script, on
 * the same folder and desktop object.
 */
#include "log_import_run.h"
#include "script_runner.h"

#include <QThread>

#include <utility>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTime>
#include <QLineSeries>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTextDocument>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "click_label.h"
#include "filter_edit.h"
#include "main_window.h"
#include "multiway_search.h"
#include "multiway_window.h"
#include "program_start.h"
#include "radio_group.h"

namespace {

QString number(double value)
{
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the length has to come from the end pointer.
    return QString::fromLatin1(buf, static_cast<qsizetype>(result.ptr - buf));
}

QString flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// An exact match: another shade, or a red that is partly transparent, does not count.
bool isRed(const QColor& color) { return color == QColor(255, 0, 0); }

// The key press a person makes to type one character.
QKeyEvent keyFor(QEvent::Type type, QChar character)
{
    const char16_t c = character.unicode();
    const QString text(character);
    if (c == 8)
        return QKeyEvent(type, Qt::Key_Backspace, Qt::NoModifier, text);
    if (c == 9)
        return QKeyEvent(type, Qt::Key_Tab, Qt::NoModifier, text);
    // A line feed also presses Return, so \n and \r in a typed argument differ only in the text
    // the event carries.
    if (c == 13 || c == 10)
        return QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, text);
    if (c == 27)
        return QKeyEvent(type, Qt::Key_Escape, Qt::NoModifier, text);
    // Any other control character is typed as the character alone, for
    // the key filter to judge; `key` presses the shortcut itself.
    if (c >= 1 && c < 0x20)
        return QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, text);
    // Qt numbers its letter keys by the capitals: 'c' becomes Key_A + 2, which is Key_C, and the
    // text stays "c". A capital 'C' takes the next branch to the same key, also without Shift, and
    // differs in its text alone.
    if (c >= 'a' && c <= 'z')
        return QKeyEvent(type, Qt::Key_A + (c - 'a'), Qt::NoModifier, text);
    if (c >= 0x20 && c < 0x7f)
        return QKeyEvent(type, c, Qt::NoModifier, text);
    // What is left, such as a letter outside ASCII, has no key code here and reaches the widget
    // through its text.
    return QKeyEvent(type, Qt::Key_unknown, Qt::NoModifier, text);
}

// The text X11 gives a key press: Ctrl+letter its control character, a
// printable key without Ctrl or Alt itself, a few editing keys theirs.
QString keyText(QKeyCombination combination)
{
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // Ctrl+A gives character 1 and Ctrl+Z gives 26. This test must come before the next one, which
    // leaves other keys held with Ctrl without text.
    if ((modifiers & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key - Qt::Key_A + 1));
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QString();
    switch (key) {
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    case Qt::Key_Delete: return QStringLiteral("\x7f");
    default: break;
    }
    // Key codes for letters are capitals, so without Shift they are lowered here. With Shift they
    // fall through to the next test, which returns the code as it is.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && !(modifiers & Qt::ShiftModifier))
        return QString(QChar(key - Qt::Key_A + 'a'));
    if (key >= 0x20 && key < 0x7f)
        return QString(QChar(key));
    return QString();
}

} // namespace

// The shortcut check QTest runs before a key press reaches its widget:
// QLineEdit claims its editing keys here, window shortcuts fire here.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
    const QString& text, bool autorep, ushort count);

// Turns the backslash escapes of a script argument into the characters they stand for. An escape
// it does not know, or a lone backslash at the end, stays as written instead of being an error.
QString unescapeArgument(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        // Each known escape moves i past its second character here, and the loop's own step passes
        // the backslash.
        const QChar next = text[i + 1];
        switch (next.unicode()) {
        case '\\': out += QLatin1Char('\\'); ++i; break;
        case 'r': out += QLatin1Char('\r'); ++i; break;
        case 'n': out += QLatin1Char('\n'); ++i; break;
        case 't': out += QLatin1Char('\t'); ++i; break;
        case 'b': out += QChar(8); ++i; break;
        case 'x': {
            bool ok = false;
            const int code = text.mid(i + 2, 2).toInt(&ok, 16);
            // Both hex digits must be there: \x41 becomes "A", but \x4 at the end of the text
            // stays as typed. The three steps here and the loop's one pass the four characters of
            // the escape.
            if (ok && i + 3 < text.size()) {
                out += QChar(code);
                i += 3;
            } else {
                out += c;
            }
            break;
        }
        // i is not moved, so the next pass copies the following character and \q comes out as \q.
        default: out += c; break;
        }
    }
    return out;
}

ScriptRunner::ScriptRunner(QApplication& app, const QString& folder, std::ostream& out, std::ostream& err)
    : folder_(folder), out_(out), err_(err), desktop_(&out)
{
    // Done once here and not in start(), which may run several times for one application.
    prepareApplication(app);
}

// Needed for a script stopped by an error: run() then returns without closing the window.
ScriptRunner::~ScriptRunner() { close(); }

void ScriptRunner::start()
{
    // The handler below only sets a flag. Destroying the window there would pull it from under the
    // code still sending the signal, so run() closes it once the command has returned.
    form_ = std::make_unique<MainWindow>(desktop_, folder_);
    // Closed from its caption, its system menu or the tray menu: the
    // program ends as brelkin would.
    QObject::connect(form_.get(), &MainWindow::closed, form_.get(), [this] { closedByUser_ = true; });
}

void ScriptRunner::close()
{
    // A second call does nothing, so a close command, the end of run() and the destructor can
    // follow one another.
    if (!form_)
        return;
    // The window is closed first, then shut down while the object still exists, and only then
    // destroyed.
    form_->close();
    form_->shutDown();
    form_.reset();
    // Cleared last, so that nothing the closing itself set is left over for a window started
    // later.
    closedByUser_ = false;
}

// Returns 0 when the script ran through, 1 when it ran through but an expectation failed, and 2
// when a bad command stopped it.
int ScriptRunner::run(const std::string& script)
{
    start();
    const QStringList lines = QString::fromStdString(script).split(QLatin1Char('\n'));
    for (int index = 0; index < lines.size(); ++index) {
        QString line = lines[index];
        // Scripts with CR LF line ends are split at the LF, so the CR has to come off or it would
        // become part of the last argument.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The # must be the first character of the line; after a blank it is not taken as a
        // comment.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // An import of the trade log runs off the window's thread; each
        // command sees the window as it stands once the import is done.
        for (bool waited = false; LogImportRun::running() > 0 || std::exchange(waited, false);) {
            // When the count drops to zero the exchange in the loop's condition still grants one
            // more pass, so events posted as the import finished are handled before the command
            // runs.
            if (LogImportRun::running() > 0) {
                QThread::msleep(2);
                waited = true;
            }
            QApplication::processEvents();
        }
        // Only the first space divides. In "type ET_Input1  2.10", with two spaces before the
        // number, the name is ET_Input1 and the text typed is " 2.10".
        const qsizetype space = line.indexOf(QLatin1Char(' '));
        const QString command = space < 0 ? line : line.left(space);
        const QString rest = space < 0 ? QString() : line.mid(space + 1);
        try {
            execute(command, rest, index + 1);
        } catch (const ScriptError& error) {
            // Flushed first, so that the output so far stands before the error when both streams
            // go to one place.
            out_.flush();
            err_ << "line " << index + 1 << ": " << error.reason.toStdString() << std::endl;
            return 2;
        }
        // Delivers what the command left in the event queue, such as deferred updates, before the
        // next line looks at the window.
        QApplication::processEvents();
        // A search answers off the GUI thread: the next command sees its
        // answer, as it saw the answer of a search that froze the window.
        MultiwaySearches::waitUntilSettled();
        // The program has ended as if by the user. Later commands that need a window then fail
        // until the script says start.
        if (closedByUser_)
            close();
    }
    close();
    return failed_ ? 1 : 0;
}

// Finds a widget below the main window by its object name. It throws instead of returning null, so
// callers use the result without a check.
QWidget* ScriptRunner::control(const QString& name) const
{
    if (!form_)
        throw ScriptError{QStringLiteral("the program is not running")};
    auto* widget = form_->findChild<QWidget*>(name);
    // The empty name is refused explicitly, since findChild could answer it with some unnamed
    // child.
    if (!widget || name.isEmpty())
        throw ScriptError{QStringLiteral("unknown control ") + name};
    return widget;
}

// Returns true when the caller must stop. A refusal is ordinary output and not a ScriptError: the
// script goes on and its exit code is not affected.
bool ScriptRunner::refuseDisabled(QWidget* widget, const QString& name)
{
    if (widget->isEnabled())
        return false;
    out_ << "refused: " << name.toStdString() << " is disabled" << std::endl;
    return true;
}

// Sends a press and a release for each character straight to the widget. Unlike pressKey() it
// skips the shortcut check, so typing does not set off a shortcut of the window.
void ScriptRunner::typeText(QWidget* widget, const QString& text)
{
    for (const QChar character : text) {
        QKeyEvent press = keyFor(QEvent::KeyPress, character);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release = keyFor(QEvent::KeyRelease, character);
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Presses one key combination in the order a real key press takes: shortcuts first, then the
// widget.
void ScriptRunner::pressKey(QWidget* widget, const QString& shortcut)
{
    const QKeySequence sequence = QKeySequence::fromString(shortcut, QKeySequence::PortableText);
    // Exactly one combination is accepted: an empty text has none, and "Ctrl+K, Ctrl+C" has two.
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
        throw ScriptError{QStringLiteral("bad key ") + shortcut};
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    const QString text = keyText(combination);
    // True means that a shortcut has taken the key. Sending the press as well would make one key
    // act twice, so then only the release follows.
    if (!qt_sendShortcutOverrideEvent(widget, 0, key, modifiers, text, false, 1)) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(widget, &press);
    }
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Carries out one command. Bad input throws a ScriptError for run() to report with its line
// number, while an action on a disabled control is refused and leaves the control as it was.
void ScriptRunner::execute(const QString& command, const QString& rest, int lineNumber)
{
    // "NAME ARGUMENT": the name up to the first space, the rest literal.
    const qsizetype space = rest.indexOf(QLatin1Char(' '));
    // The name is taken as written; only the argument has its escapes resolved. Commands whose
    // text may begin with any word use rest instead of these two.
    const QString name = space < 0 ? rest : rest.left(space);
    const QString argument = unescapeArgument(space < 0 ? QString() : rest.mid(space + 1));

    if (command == QLatin1String("type") || command == QLatin1String("caret") || command == QLatin1String("paste")
        || command == QLatin1String("delete")) {
        QWidget* widget = control(name);
        auto* field = qobject_cast<QLineEdit*>(widget);
        // An editable drop-down's field; a paste there is entered too.
        auto* box = qobject_cast<QComboBox*>(widget);
        // From here on an editable drop-down is treated as the line edit inside it, while box
        // still tells the paste below to enter the text.
        if (!field && box && box->isEditable())
            field = box->lineEdit();
        if (!field)
            throw ScriptError{name + QStringLiteral(" is not an edit field")};
        if (refuseDisabled(widget, name))
            return;
        if (command == QLatin1String("type")) {
            // QLineEdit itself selects its text when focus comes by Tab, but not for this reason,
            // so the typing goes in at the caret and does not replace the text.
            field->setFocus(Qt::OtherFocusReason);
            typeText(field, argument);
        } else if (command == QLatin1String("caret")) {
            // Starts as true because "end" never reaches toInt. For a field holding "2.10", "end"
            // is position 4.
            bool ok = true;
            const int position = argument == QLatin1String("end") ? static_cast<int>(field->text().size()) : argument.toInt(&ok);
            if (!ok || position < 0)
                throw ScriptError{QStringLiteral("bad caret position ") + argument};
            field->deselect();
            field->setCursorPosition(position);
        } else if (command == QLatin1String("paste")) {
            // As the context menu's Paste does with TEXT on the clipboard:
            // the field's paste rule, and nothing at all when the paste
            // changes nothing.
            field->selectAll();
            // A plain field has no paste rule of its own. There insert() replaces the selection
            // just made, so an empty argument clears a filled field and leaves an empty one alone.
            if (auto* filtered = qobject_cast<FilterEdit*>(field))
                filtered->pasteText(argument);
            else if (!argument.isEmpty() || field->hasSelectedText())
                field->insert(argument);
            if (box)
                pressKey(field, QStringLiteral("Return"));
        } else {
            // Works from the caret or selection that earlier commands left. In a plain field
            // holding "2.10" with the caret at 0, it leaves ".10".
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QCoreApplication::sendEvent(field, &press);
        }
    } else if (command == QLatin1String("key")) {
        QWidget* widget = control(name);
        if (refuseDisabled(widget, name))
            return;
        widget->setFocus(Qt::OtherFocusReason);
        // The shortcut is passed on as written, without resolving escapes, because a backslash can
        // itself be the key.
        pressKey(widget, space < 0 ? QString() : rest.mid(space + 1));
    } else if (command == QLatin1String("hold") || command == QLatin1String("release")) {
        if (rest != QLatin1String("searches"))
            throw ScriptError{command + QStringLiteral(" takes searches")};
        MultiwaySearches::hold(command == QLatin1String("hold"));
    } else if (command == QLatin1String("setclipboard")) {
        // Uses the whole rest, so text with spaces is not cut at its first word.
        QGuiApplication::clipboard()->setText(unescapeArgument(rest));
    } else if (command == QLatin1String("click")) {
        QWidget* widget = control(name);
        if (refuseDisabled(widget, name))
            return;
        // Focus is given by hand, because calling click() sends no mouse press that would move it.
        if (auto* field = qobject_cast<FilterEdit*>(widget)) {
            field->setFocus(Qt::MouseFocusReason);
            field->click();
        } else if (auto* label = qobject_cast<ClickLabel*>(widget)) {
            label->click();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->click();
        }
    } else if (command == QLatin1String("select")) {
        // A row of a table, or an item of a drop-down list, by its index.
        QWidget* widget = control(name);
        bool ok = false;
        const int index = argument.toInt(&ok);
        auto* view = qobject_cast<QTableView*>(widget);
        auto* box = qobject_cast<QComboBox*>(widget);
        // For any other widget the count is 0, but the kind is checked first so that the error
        // names the real reason. With three rows, 0 to 2 are accepted.
        const int count = view ? view->model()->rowCount() : box ? box->count() : 0;
        if (!view && !box)
            throw ScriptError{name + QStringLiteral(" is neither a table nor a drop-down list")};
        if (!ok || index < 0 || index >= count)
            throw ScriptError{QStringLiteral("bad row ") + argument};
        if (refuseDisabled(widget, name))
            return;
        if (view) {
            // The current index is what the row property of item() reads; selectRow then marks the
            // whole row.
            view->setCurrentIndex(view->model()->index(index, 0));
            view->selectRow(index);
        } else {
            // Setting the index in code does not emit activated, so handlers that wait for a
            // user's pick do not run. The choose command is there for those.
            box->setCurrentIndex(index);
        }
    } else if (command == QLatin1String("choose")) {
        QWidget* widget = control(name);
        auto* box = qobject_cast<QComboBox*>(widget);
        auto* group = qobject_cast<RadioGroup*>(widget);
        if (!box && !group)
            throw ScriptError{name + QStringLiteral(" is not a radio group or a combo box")};
        bool ok = false;
        const int index = argument.toInt(&ok);
        if (!ok || index < 0 || index >= (box ? box->count() : group->count()))
            throw ScriptError{QStringLiteral("bad item index ") + argument};
        if (refuseDisabled(widget, name))
            return;
        if (group) {
            // Clicking the button, instead of setting the group's index, runs what is connected to
            // its click.
            group->item(index)->click();
            return;
        }
        // As a user's pick: the item becomes current, then activated.
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit these two signals, so they are sent by hand. They go out
        // even if the item was already current, as when a user picks it again.
        Q_EMIT box->activated(index);
        Q_EMIT box->textActivated(box->itemText(index));
    } else if (command == QLatin1String("show")) {
        // Items print in the order given. An unknown one throws, but those before it have already
        // been written.
        for (const QString& itemName : rest.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out_ << itemName.toStdString() << '=' << printableLine(item(itemName)).toStdString() << '\n';
        out_.flush();
    } else if (command == QLatin1String("expect")) {
        const QString actual = item(name);
        // The raw texts are compared, and printableLine only shapes the message. Since the
        // argument is unescaped, \n in it matches a line break between table rows; with no
        // argument, empty text is expected.
        if (actual != argument) {
            failed_ = true;
            out_ << "FAIL line " << lineNumber << ": " << name.toStdString() << " is '"
                 << printableLine(actual).toStdString() << "', expected '" << printableLine(argument).toStdString() << "'"
                 << std::endl;
        }
    } else if (command == QLatin1String("clock")) {
        const QDateTime when = QDateTime::fromString(unescapeArgument(rest), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid())
            throw ScriptError{QStringLiteral("bad clock ") + rest};
        // The desktop belongs to the runner and not to the window, so this also works while the
        // program is closed.
        desktop_.setClock(when);
    } else if (command == QLatin1String("file")) {
        printFile(unescapeArgument(rest));
    } else if (command == QLatin1String("write")) {
        writeFile(name, argument);
    } else if (command == QLatin1String("mkfifo") || command == QLatin1String("symlink")
        || command == QLatin1String("truncate") || command == QLatin1String("stat")) {
        specialFile(command, name, argument);
    } else if (command == QLatin1String("close")) {
        if (!form_)
            throw ScriptError{QStringLiteral("the program is not running")};
        close();
    } else if (command == QLatin1String("start")) {
        // One window at a time: starting again needs a close first, from the script or from the
        // user.
        if (form_)
            throw ScriptError{QStringLiteral("the program is already running")};
        start();
    } else if (command == QLatin1String("answer")) {
        queueAnswer(rest);
    } else if (command == QLatin1String("trayclick")) {
        if (!form_)
            throw ScriptError{QStringLiteral("the program is not running")};
        desktop_.clickTrayIcon();
    } else if (command == QLatin1String("traymenu")) {
        if (!form_)
            throw ScriptError{QStringLiteral("the program is not running")};
        if (!desktop_.chooseTrayCommand(unescapeArgument(rest)))
            throw ScriptError{QStringLiteral("no tray menu command ") + rest};
    } else if (command == QLatin1String("syscommand")) {
        bool ok = false;
        // Read in base 10, so a number written with 0x is refused.
        const int id = rest.toInt(&ok);
        if (!ok)
            throw ScriptError{QStringLiteral("bad command number ") + rest};
        if (!form_)
            throw ScriptError{QStringLiteral("the program is not running")};
        form_->guarded([&] { form_->systemMenuCommand(id); });
    } else {
        throw ScriptError{QStringLiteral("unknown command ") + command};
    }
}

// Gives the text of one item. Fixed names are tried first; other names are a control, or a control
// and a property joined by a dot. A name that fits nothing throws.
QString ScriptRunner::item(const QString& name) const
{
    if (!form_)
        throw ScriptError{QStringLiteral("the program is not running")};
    const FormState& state = form_->state();
    // These fixed names must be tested before the split at the dot below. Otherwise
    // "Window.height" would be looked up as a control called Window.
    if (name == QLatin1String("RoundingStep"))
        return number(state.roundingStep);
    if (name == QLatin1String("CommPercent1"))
        return number(state.commPercent1);
    if (name == QLatin1String("CommPercent2"))
        return number(state.commPercent2);
    if (name == QLatin1String("ArbProfitFraction"))
        return number(state.arbProfitFraction);
    if (name == QLatin1String("UserTyping"))
        return flag(state.userTyping);
    if (name == QLatin1String("CommClickGuard"))
        return flag(state.commClickGuard);
    if (name == QLatin1String("MainForm"))
        return form_->windowTitle();
    if (name == QLatin1String("Cursor"))
        return desktop_.waitCursorShown() ? QStringLiteral("wait") : QStringLiteral("normal");
    if (name == QLatin1String("Window.visible"))
        return flag(form_->isVisible());
    if (name == QLatin1String("TabOrder"))
        return form_->tabStops().join(QLatin1Char(' '));
    if (name == QLatin1String("Window.height"))
        return QString::number(form_->frameGeometry().height());
    if (name == QLatin1String("Window.ontop"))
        return flag(form_->stayingOnTop());
    if (name == QLatin1String("Window.rolled"))
        return flag(form_->rolledUp());
    if (name == QLatin1String("Tray.visible"))
        return flag(desktop_.trayIconShown());
    if (name == QLatin1String("Tray.hint"))
        return desktop_.trayTip();
    if (name == QLatin1String("Tray.menu"))
        return desktop_.trayMenu().join(QLatin1Char('|'));
    if (name == QLatin1String("Version"))
        return state.versionText;
    if (name == QLatin1String("clipboard"))
        return QGuiApplication::clipboard()->text();
    if (name == QLatin1String("SystemMenu"))
        return form_->systemMenuItems().join(QLatin1Char('|'));
    if (name == QLatin1String("MW_SearchState")) {
        // Looked up by type. There may be no such window yet, which is reported as "none" and not
        // as an error.
        const auto* window = form_->findChild<MultiwayWindow*>();
        return window ? window->searchState() : QStringLiteral("none");
    }
    if (name == QLatin1String("Focus")) {
        const QWidget* focus = QApplication::focusWidget();
        // A field inside a combo box stands for its box.
        if (focus && focus->objectName().isEmpty() && focus->parentWidget())
            focus = focus->parentWidget();
        return focus ? focus->objectName() : QString();
    }

    // "ET_Input1.enabled" asks control ET_Input1 for its property "enabled"; a name without a dot
    // leaves the property empty and asks for the main text.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    QWidget* widget = control(dot < 0 ? name : name.left(dot));
    const QString property = dot < 0 ? QString() : name.mid(dot + 1);
    // Each cast is null when the widget is of another kind. The tests below rely on that: a
    // property that needs a kind is skipped for other widgets and ends at the final throw.
    auto* field = qobject_cast<QLineEdit*>(widget);
    auto* label = qobject_cast<QLabel*>(widget);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    auto* group = qobject_cast<RadioGroup*>(widget);
    auto* view = qobject_cast<QTableView*>(widget);
    auto* box = qobject_cast<QComboBox*>(widget);
    // Tables and charts come before the general case for an empty property, which would return
    // only their window title.
    if (property.isEmpty() && view) {
        // The rows the table holds, one a line, cells joined by " | ".
        QStringList lines;
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            lines << cells.join(QStringLiteral(" | "));
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (auto* chartView = qobject_cast<QChartView*>(widget); chartView && property.isEmpty()) {
        // The title, then each series' points: a line's as "date=value",
        // bars as "category=value".
        // A chart draws its title as HTML: printed as drawn.
        QTextDocument title;
        title.setHtml(chartView->chart()->title());
        QStringList parts{title.toPlainText()};
        for (QAbstractSeries* series : chartView->chart()->series()) {
            if (auto* line = qobject_cast<QLineSeries*>(series)) {
                // The x values are milliseconds since the epoch and are shown as a local date. y
                // always gets two decimals, so 49.4 prints as 49.40.
                for (const QPointF& p : line->points())
                    parts << QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(p.x())).date().toString(Qt::ISODate)
                            + QLatin1Char('=') + QString::number(p.y(), 'f', 2);
            } else if (auto* bars = qobject_cast<QBarSeries*>(series)) {
                // Bar names come from the first horizontal axis. If that is no category axis, or
                // it has fewer names than there are bars, the bar's index stands in.
                const auto axes = chartView->chart()->axes(Qt::Horizontal);
                const auto* categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
                for (const QBarSet* set : bars->barSets())
                    for (int i = 0; i < set->count(); ++i)
                        parts << (categories && i < categories->count() ? categories->at(i) : QString::number(i))
                                + QLatin1Char('=') + QString::number(set->at(i), 'f', 2);
            }
        }
        return parts.join(QStringLiteral(" | "));
    }
    if (auto* chartView = qobject_cast<QChartView*>(widget); chartView && property == QLatin1String("marks")) {
        // The points a line draws with a marker, each as "date=label" with
        // the label drawn beside it (empty when none).
        QStringList parts;
        for (QAbstractSeries* series : chartView->chart()->series()) {
            auto* line = qobject_cast<QLineSeries*>(series);
            // Lines that are hidden or drawn without markers are left out here, while the plain
            // listing above takes hidden ones too.
            if (!line || !line->isVisible() || !line->pointsVisible())
                continue;
            for (const QPointF& p : line->points()) {
                // Qt fills these placeholders only while drawing, so the label has to be put
                // together here: "@yPoint" at y = 12.5 becomes "12.5".
                QString text = line->pointLabelsFormat();
                text.replace(QStringLiteral("@yPoint"), QString::number(p.y()));
                text.replace(QStringLiteral("@xPoint"), QString::number(p.x()));
                parts << QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(p.x())).date().toString(Qt::ISODate)
                        + QLatin1Char('=') + (line->pointLabelsVisible() ? text : QString());
            }
        }
        return parts.join(QStringLiteral(" | "));
    }
    // -1 when the table has no current row.
    if (property == QLatin1String("row") && view)
        return QString::number(view->currentIndex().row());
    // For an editable box this is the text in its field, which need not be one of its items.
    if (property.isEmpty() && box)
        return box->currentText();
    if (property.isEmpty()) {
        if (field)
            return field->text();
        if (label)
            return label->text();
        if (button)
            return button->text();
        if (group)
            return group->title();
        // For widgets of other kinds, such as a separate window, the title is the main text.
        return widget->windowTitle();
    }
    if (property == QLatin1String("hint"))
        return widget->toolTip();
    // Also 0 when a parent is disabled, since Qt disables the children with it.
    if (property == QLatin1String("enabled"))
        return flag(widget->isEnabled());
    if (property == QLatin1String("checked") && button)
        return flag(button->isChecked());
    if (property == QLatin1String("index") && group)
        return QString::number(group->itemIndex());
    if (property == QLatin1String("color") && label)
        return isRed(label->palette().color(QPalette::WindowText)) ? QStringLiteral("red") : QStringLiteral("normal");
    if (property == QLatin1String("shown") && label) {
        // The text as the label draws it: markup it takes as such is read,
        // as a user sees it.
        const Qt::TextFormat format = label->textFormat();
        // mightBeRichText is Qt's own test for AutoText labels. "<b>Total</b>" in such a label
        // goes on to be read as markup and gives "Total", but in a PlainText label it stays as it
        // is.
        if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
            return label->text();
        QTextDocument document;
        if (format == Qt::MarkdownText)
            document.setMarkdown(label->text());
        else
            document.setHtml(label->text());
        return document.toPlainText();
    }
    if (property == QLatin1String("bg") && field)
        return field->palette().color(QPalette::Base) == QColor(255, 255, 0) ? QStringLiteral("yellow") : QStringLiteral("window");
    // Counts UTF-16 units, so a character outside the basic plane counts as two.
    if (property == QLatin1String("length") && field)
        return QString::number(field->text().size());
    if (property == QLatin1String("selected") && field)
        return field->selectedText();
    // Also reached by a known property on the wrong kind of widget, such as ET_Input1.checked.
    throw ScriptError{QStringLiteral("unknown item ") + name};
}

// Stores an answer ahead of time. It must stand in the script before the command that opens the
// dialog, because that command runs to its end before the next line is read.
void ScriptRunner::queueAnswer(const QString& rest)
{
    if (rest == QLatin1String("cancel")) {
        desktop_.queueAnswer(RecordingDesktop::Answer{});
        return;
    }
    // The next question's answer, and the next file dialog's file
    // (nothing after "file": the dialog is cancelled).
    if (rest == QLatin1String("yes") || rest == QLatin1String("no")) {
        desktop_.queueQuestionAnswer(rest == QLatin1String("yes"));
        return;
    }
    if (rest == QLatin1String("file") || rest.startsWith(QLatin1String("file "))) {
        // Skips the five characters of "file ". For "file" alone nothing remains, and the empty
        // name means cancel.
        desktop_.queueFileAnswer(unescapeArgument(rest.mid(5)));
        return;
    }
    if (rest != QLatin1String("ok") && !rest.startsWith(QLatin1String("ok ")))
        throw ScriptError{QStringLiteral("answer takes ok, cancel, yes, no or file")};
    // Built in one piece: GCC 12 at -O3 warns falsely (maybe-uninitialized)
    // about an optional QString assigned after construction.
    const QString texts = rest.mid(3);
    // Divided before the escapes are resolved, so a text can contain the bar itself as \x7c.
    const qsizetype bar = texts.indexOf(QLatin1Char('|'));
    const bool hasTexts = rest.size() > 3;
    // A text that was not given is nullopt, which differs from an empty one. "ok" gives neither
    // text, "ok Home" only the first, and "ok |note" an empty first text and "note" as the second.
    desktop_.queueAnswer(RecordingDesktop::Answer{true,
        hasTexts ? std::optional<QString>(unescapeArgument(bar < 0 ? texts : texts.left(bar))) : std::nullopt,
        hasTexts && bar >= 0 ? std::optional<QString>(unescapeArgument(texts.mid(bar + 1))) : std::nullopt});
}

void ScriptRunner::writeFile(const QString& name, const QString& text)
{
    // A name with a slash is refused, so the file is made directly in the program folder and not
    // in another one.
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        throw ScriptError{QStringLiteral("bad file name ") + name};
    QFile file(folder_ + QLatin1Char('/') + name);
    // The text goes out as UTF-8 exactly as given. No line end is added or translated, so the
    // script writes \r\n where the file should have it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw ScriptError{QStringLiteral("cannot write ") + name};
}

void ScriptRunner::printFile(const QString& name)
{
    QFile file(folder_ + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing file is output and not an error, so a script can show that the program did not
        // create one.
        out_ << "--- no file " << name.toStdString() << std::endl;
        return;
    }
    QByteArray bytes = file.readAll();
    // One final line end is dropped, or the split would add an empty line: "a\nb\n" prints as two
    // lines.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    // Tells an empty file from one that held a single line end. Both have no bytes left here, but
    // the second has a size and prints one empty line.
    if (!bytes.isEmpty() || file.size() > 0) {
        for (const QByteArray& line : bytes.split('\n')) {
            QByteArray shown = line;
            // Makes carriage returns visible, so the two kinds of line end can be told apart in
            // the output.
            shown.replace("\r", "\\r");
            out_ << shown.toStdString() << '\n';
        }
    }
    out_ << "--- end of " << name.toStdString() << std::endl;
}

void ScriptRunner::specialFile(const QString& command, const QString& name, const QString& argument)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        throw ScriptError{QStringLiteral("bad file name ") + name};
    const QByteArray path = QFile::encodeName(folder_ + QLatin1Char('/') + name);
    if (command == QLatin1String("stat")) {
        struct stat st {};
        std::string what;
        // lstat describes a symbolic link itself and not the file it points to, so a link whose
        // target is missing is still reported as a link.
        if (::lstat(path.constData(), &st) != 0) {
            what = "no file";
        } else if (S_ISLNK(st.st_mode)) {
            QByteArray target(4096, '\0');
            // readlink adds no terminating zero; its result is the length. If it fails, the target
            // is shown as empty.
            const ssize_t n = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
            what = "symbolic link to " + target.left(n < 0 ? 0 : n).toStdString();
        } else if (S_ISFIFO(st.st_mode)) {
            what = "FIFO";
        } else if (S_ISREG(st.st_mode)) {
            what = "regular file, " + std::to_string(st.st_size) + " bytes";
        } else {
            what = "other";
        }
        out_ << name.toStdString() << ": " << what << std::endl;
        // stat ends here, before the code below that removes what stands under the name.
        return;
    }
    // The new file takes the place of whatever was there.
    if (::unlink(path.constData()) != 0 && errno != ENOENT && command != QLatin1String("truncate"))
        throw ScriptError{QStringLiteral("cannot replace ") + name};
    bool ok = false;
    if (command == QLatin1String("mkfifo")) {
        ok = ::mkfifo(path.constData(), 0666) == 0;
    } else if (command == QLatin1String("symlink")) {
        // The target is stored as written and not looked up, so the link may point to something
        // that does not exist.
        ok = !argument.isEmpty() && ::symlink(QFile::encodeName(argument).constData(), path.constData()) == 0;
    } else {
        bool number = false;
        const qlonglong size = argument.toLongLong(&number);
        // A size that is no number, or is negative, leaves fd at -1 and so ends in the error
        // below.
        const int fd = number && size >= 0 ? ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : -1;
        // Bytes that ftruncate adds beyond the old end read as zero, so a large file needs no
        // writing.
        ok = fd >= 0 && ::ftruncate(fd, size) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    if (!ok)
        throw ScriptError{QStringLiteral("cannot make ") + name};
}
