/*
 * Runs a real MainWindow against a test desktop and checks where it opens, how it stores its
 * position, how its caption is coloured, how failed launches are reported and how it fits a small
 * screen. Each test gives the window a temporary folder that holds its files, and anything the
 * window is to find there is written first. The desktop is declared before the window, so it
 * outlives the window that uses it. Launch results arrive through the event loop, so those tests
 * pump events under a time limit before they judge the recorded messages.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <sstream>

#include "caption_bar.h"
#include "main_window.h"
#include "qt_desktop.h"
#include "recording_desktop.h"
#include "window_placement.h"

namespace {

// Returns void because ASSERT_TRUE leaves the function with a bare return. A failed open therefore
// ends only this helper, and the calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // Adds the owner's execute bit to the permissions the file already has, so that a script can
    // be started as a program.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// One screen must hold the whole rectangle. A window astride two adjoining screens fails even
// though all of it is visible.
bool whollyOnAScreen(const QRect& window)
{
    for (const QRect& area : availableScreenAreas())
        if (area.contains(window))
            return true;
    return false;
}

TEST(WindowFrame, AStoredPositionOffEveryScreenOpensWhollyOnOne)
{
    // The last pair is the largest 32-bit int, where adding the window's width or height in 32
    // bits would overflow.
    const char* const stored[] = {"Left=1400\nTop=900\n", "Left=-5000\nTop=-5000\n", "Left=2147483647\nTop=2147483647\n"};
    for (const char* position : stored) {
        SCOPED_TRACE(position);
        QTemporaryDir folder;
        writeFile(folder.filePath(QStringLiteral("brelkin.ini")), QByteArray("[Global]\n") + position);
        RecordingDesktop desktop(nullptr);
        MainWindow form(desktop, folder.path());
        EXPECT_TRUE(whollyOnAScreen(form.frameGeometry())) << form.frameGeometry().x() << "," << form.frameGeometry().y();
        // The window must be moved and not shrunk, so its size is checked as well as its place.
        EXPECT_EQ(form.frameGeometry().size(), QSize(767, 130));
    }
}

TEST(WindowFrame, APositionIsStoredInTheUnitsItIsReadIn)
{
    QTemporaryDir folder;
    RecordingDesktop desktop(nullptr);
    // Kept outside the inner block, which destroys the first window before the second one reads
    // the same folder.
    QPoint placed;
    {
        MainWindow form(desktop, folder.path());
        // The move is relative, so the stored place differs from where the window opened by
        // itself. Without it a position that was never stored would pass too.
        form.move(form.pos() + QPoint(-7, 11));
        placed = form.pos();
        form.close();
        form.shutDown();
    }
    MainWindow again(desktop, folder.path());
    EXPECT_EQ(again.pos(), placed);
}

TEST(WindowFrame, TheCaptionShowsWhetherTheWindowHasTheKeys)
{
    QTemporaryDir folder;
    RecordingDesktop desktop(nullptr);
    MainWindow form(desktop, folder.path());
    auto* caption = form.findChild<CaptionBar*>();
    ASSERT_TRUE(caption);
    // Pixel (1, 1) lies at the caption's left end, hence the comparison with the left colour.
    const auto colourAt = [&] { return caption->grab().toImage().pixelColor(1, 1); };

    // A second window is needed to take the activation away. The change reaches the caption
    // through events, so each switch is followed by processEvents before anything is checked.
    QWidget other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(caption->shownActive());
    EXPECT_EQ(colourAt(), CaptionBar::colours(false).left);

    form.activateWindow();
    QApplication::processEvents();
    // Stops here if the platform did not activate the window, since the checks below would then
    // say nothing about the caption.
    ASSERT_TRUE(form.isActiveWindow());
    EXPECT_TRUE(caption->shownActive());
    EXPECT_EQ(colourAt(), CaptionBar::colours(true).left);

    // Going back to inactive shows that the caption follows each change and does not just turn
    // active once.
    other.activateWindow();
    QApplication::processEvents();
    EXPECT_FALSE(caption->shownActive());
}

// The real desktop with its boxes recorded instead of shown.
class QuietDesktop : public QtDesktop {
public:
    using QtDesktop::QtDesktop;
    void showMessage(const QString& text) override { messages << text; }
    // The prefix keeps the two kinds apart: a text sent through showError does not equal the plain
    // message a test expects.
    void showError(const QString& text) override { messages << QStringLiteral("error: ") + text; }
    QStringList messages;
};

// One way for the opener to end, and whether the user must hear of it.
struct OpenerCase {
    const char* what;
    const char* script; // the opener's body; empty: no opener at all
    bool reported;
};

TEST(WindowFrame, AnOpenerThatFailsIsReportedWithThePath)
{
    // "kill -9 $$" makes the shell kill itself, so that opener ends by a signal and not by an exit
    // status. The empty script leaves no file at the opener's path, so the start itself fails.
    // Only "exit 0" is to stay silent.
    const OpenerCase cases[] = {
        {"no program for the file", "exit 3", true},
        {"the program failed", "exit 4", true},
        {"killed", "kill -9 $$", true},
        {"no opener installed", "", true},
        {"taken", "exit 0", false},
    };
    for (const OpenerCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir temporary;
        // A folder name a shell would split or run.
        const QString folder = temporary.filePath(QStringLiteral("a b;touch x"));
        ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(folder + QStringLiteral("/Brelkin.pdf"), "%PDF-1.4");
        const QString arguments = temporary.filePath(QStringLiteral("arguments"));
        const QString opener = temporary.filePath(QStringLiteral("opener"));
        // The script records its argument count and first argument before it runs the case's own
        // line, so even the killed opener leaves its record.
        if (*c.script)
            writeFile(opener,
                "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + arguments.toUtf8() + "'\n" + QByteArray(c.script) + "\n",
                true);
        QuietDesktop desktop(opener);
        MainWindow form(desktop, folder);
        form.openManual();
        // The window goes on at once; the answer comes from the event loop.
        EXPECT_TRUE(desktop.messages.isEmpty());
        QElapsedTimer waited;
        waited.start();
        // Stays -1 until the opener's record is first seen, then holds that time in milliseconds.
        qint64 doneAt = -1;
        // Ends at the first message, at most about 10 seconds on, or half a second after the
        // record appears. That last way out is for the silent case: if the record is seen at 40
        // ms, the loop goes on past 540 ms, so a late message would still be caught.
        while (desktop.messages.isEmpty() && waited.elapsed() < 10000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
            if (doneAt < 0 && QFile::exists(arguments))
                doneAt = waited.elapsed();
            if (doneAt >= 0 && waited.elapsed() - doneAt > 500)
                break;
        }
        const QString manual = folder + QStringLiteral("/Brelkin.pdf");
        // The whole list is compared, so a second message for the same failure would fail the case
        // too.
        if (c.reported)
            EXPECT_EQ(desktop.messages, QStringList{QStringLiteral("Sorry, no program is set up to open ") + manual});
        else
            EXPECT_TRUE(desktop.messages.isEmpty());
        // The record must be the count 1 and then the full path: the blanks and the semicolon in
        // the folder name reached the opener inside a single argument.
        if (*c.script) {
            QFile file(arguments);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\n") + manual + QLatin1Char('\n'));
        }
        EXPECT_FALSE(QFile::exists(temporary.filePath(QStringLiteral("x"))));
        // A relative path, so this one looks in the test's working directory.
        EXPECT_FALSE(QFile::exists(QStringLiteral("x")));
    }
}

TEST(WindowFrame, AnEditorThatFailsIsReportedWithThePath)
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("TradeLog.txt")), "x\r\n");
    // No file stands at this path. The message differs from openManual's: it speaks of a text
    // editor and names the log.
    QuietDesktop desktop(folder.filePath(QStringLiteral("no-such-opener")));
    MainWindow form(desktop, folder.path());
    form.openTradeLog();
    QElapsedTimer waited;
    waited.start();
    // Needs no grace period as above, because a message is expected; the limit only keeps a
    // missing one from hanging the test.
    while (desktop.messages.isEmpty() && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(desktop.messages,
        QStringList{QStringLiteral("Sorry, no text editor is set up to show ") + folder.filePath(QStringLiteral("TradeLog.txt"))});
}

TEST(WindowFrame, TheBusyCursorShowsUntilTheOpenerAnswers)
{
    QTemporaryDir folder;
    writeFile(folder.filePath(QStringLiteral("Brelkin.pdf")), "%PDF-1.4");
    const QString answered = folder.filePath(QStringLiteral("answered"));
    const QString opener = folder.filePath(QStringLiteral("opener"));
    // The half second keeps the first opener running while the second is launched. Exit status 3
    // makes each launch end in a message, which is what the loop below counts.
    writeFile(opener, "#!/bin/sh\nsleep 0.5\n: > '" + answered.toUtf8() + "'\nexit 3\n", true);
    QuietDesktop desktop(opener);
    MainWindow form(desktop, folder.path());
    form.openManual();
    // Checked before any events are processed, so the cursor must be up when openManual returns.
    EXPECT_TRUE(desktop.busyCursorShown());
    // A second launch before the first answers shows no second cursor.
    form.openManual();
    QElapsedTimer waited;
    waited.start();
    while (desktop.messages.size() < 2 && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(QFile::exists(answered));
    EXPECT_EQ(desktop.messages.size(), 2);
    EXPECT_FALSE(desktop.busyCursorShown());
    // Qt keeps override cursors on a stack. Had the second launch pushed another without its own
    // restore, one would still be left here.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// On a screen too small for it (scale 2 on 1280x800), the window keeps to
// the screen: the caption bar whole with its close button, the calculator
// scrolling beneath it, every control in reach and the tab order as it was.
TEST(WindowFrame, AWindowLargerThanTheScreenScrollsItsCalculator)
{
    QTemporaryDir folder;
    std::ostringstream out;
    RecordingDesktop desktop(&out);
    MainWindow form(desktop, folder.path());
    // Taken before the fit, to compare with the order afterwards.
    const QStringList tabStops = form.tabStops();
    // 1280 x 800 at scale 2 is 640 x 400 logical pixels, and this area is 24 lower still. It is
    // the width that is too small for a window 767 wide.
    const QRect area(0, 0, 640, 376);
    form.fitToScreen(area);
    EXPECT_LE(form.width(), area.width());
    EXPECT_LE(form.height(), area.height());
    auto* close = form.findChild<QWidget*>(QStringLiteral("CaptionClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(form.rect().contains(QRect(close->mapTo(&form, QPoint()), close->size())));
    auto* scroll = form.findChild<QScrollArea*>(QStringLiteral("ClientScroll"));
    ASSERT_NE(scroll, nullptr);
    // Each control can be scrolled into the view.
    for (const char* name : {"RGroupRounding", "ChkBX_Comm2", "Label5", "Pnl_Profit"}) {
        SCOPED_TRACE(name);
        auto* control = form.findChild<QWidget*>(QString::fromLatin1(name));
        scroll->ensureWidgetVisible(control, 0, 0);
        // Both rectangles are in the page's coordinates: the visible part begins at the scroll
        // bars' values and has the viewport's size.
        const QRect onPage(control->mapTo(scroll->widget(), QPoint()), control->size());
        const QRect view(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
            scroll->viewport()->width(), scroll->viewport()->height());
        EXPECT_TRUE(view.contains(onPage));
    }
    EXPECT_EQ(form.tabStops(), tabStops);
    // The worked example runs as before.
    form.findChild<QLineEdit*>(QStringLiteral("ET_Input1"))->setText(QStringLiteral("2.10"));
    form.findChild<QLineEdit*>(QStringLiteral("ET_Input2"))->setText(QStringLiteral("2.05"));
    // 1/2.10 + 1/2.05 = 0.4762 + 0.4878 = 0.9640, which is 3.60% short of 1. The label is read
    // without pumping events, so it must be updated as the text is set.
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("Pnl_Profit"))->text(), QStringLiteral("3.60%"));
}

} // namespace
