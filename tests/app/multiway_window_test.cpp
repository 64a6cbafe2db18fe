#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sstream>

#include "main_window.h"
#include "multiway_edit.h"
#include "multiway_picture.h"
#include "multiway_window.h"
#include "recording_desktop.h"

namespace {

// The football market in the window of a fresh program folder.
class MultiwayWindowTest : public ::testing::Test {
protected:
    MultiwayWindowTest() : desktop_(&out_), form_(desktop_, folder_.path())
    {
        form_.systemMenuCommand(MainWindow::kMultiwayCommand);
        window_ = form_.multiwayWindow();
        paste("MW_Investment", "1000");
        paste("MW_Odds1", "2.60");
        paste("MW_Odds2", "3.60");
        paste("MW_Odds3", "3.40");
    }

    MultiwayEdit* field(const char* name) { return window_->findChild<MultiwayEdit*>(QString::fromLatin1(name)); }
    QString text(const char* name) const
    {
        if (auto* label = window_->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        return window_->findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }
    void paste(const char* name, const QString& text)
    {
        field(name)->selectAll();
        field(name)->insert(text);
    }
    void press(const char* name, int key, Qt::KeyboardModifiers modifiers, const QString& text = QString())
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(field(name), &event);
    }

    QTemporaryDir folder_;
    std::ostringstream out_;
    RecordingDesktop desktop_;
    MainWindow form_;
    MultiwayWindow* window_ = nullptr;
};

TEST_F(MultiwayWindowTest, CopiesBareAmountsForABetSlip)
{
    QApplication::clipboard()->clear();
    window_->findChild<QAbstractButton*>(QStringLiteral("MW_Copy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("402.10\n290.41\n307.49"));

    // Ctrl+C and Ctrl+Insert in a stake field copy its bare amount, with or
    // without the whole text selected.
    field("MW_Stake2")->deselect();
    press("MW_Stake2", Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("290.41"));
    field("MW_Stake3")->selectAll();
    press("MW_Stake3", Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("307.49"));

    // Whole stakes copy as whole amounts.
    window_->findChild<QAbstractButton*>(QStringLiteral("MW_Best"))->click();
    window_->findChild<QAbstractButton*>(QStringLiteral("MW_Copy"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("400\n289\n306"));
}

TEST_F(MultiwayWindowTest, ClipboardKeysPassTheFiltersAndPastesFollowTheCommaRule)
{
    QApplication::clipboard()->setText(QStringLiteral("3,40"));
    field("MW_Odds3")->selectAll();
    press("MW_Odds3", Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(text("MW_Odds3"), QStringLiteral("3.40"));
    EXPECT_EQ(text("MW_Stake1"), QStringLiteral("$402.10"));

    QApplication::clipboard()->setText(QStringLiteral("2,500"));
    field("MW_Investment")->selectAll();
    press("MW_Investment", Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(text("MW_Investment"), QStringLiteral("2500"));
    // The paste splits again; the cents of the three stakes add up to a
    // cent more.
    EXPECT_EQ(text("MW_Total"), QStringLiteral("$2500.01"));

    // A typed comma is the point, under the point's rules.
    field("MW_Comm1")->clear();
    press("MW_Comm1", Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    press("MW_Comm1", Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    press("MW_Comm1", Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    press("MW_Comm1", Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    EXPECT_EQ(text("MW_Comm1"), QStringLiteral("5.5"));
}

TEST_F(MultiwayWindowTest, SavedTradesGoThroughTheLogEntryDialog)
{
    desktop_.queueAnswer({true, QStringLiteral("Line one\r\nline two"), std::nullopt});
    window_->findChild<QAbstractButton*>(QStringLiteral("MW_Save"))->click();
    EXPECT_NE(out_.str().find("dialog: |Outcome 1  - Odds:2.60     - Bet:$402.10 - Ret:$1045.46"), std::string::npos);
    QFile log(folder_.filePath(QStringLiteral("TradeLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The title is one line, as the main window's.
    EXPECT_TRUE(log.readAll().contains(" - Line one line two\r\nOutcome 1 "));
}

TEST_F(MultiwayWindowTest, ALogThatCannotBeWrittenShowsTheErrorBox)
{
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("TradeLog.txt")));
    desktop_.queueAnswer({true, QStringLiteral("title"), std::nullopt});
    window_->findChild<QAbstractButton*>(QStringLiteral("MW_Save"))->click();
    EXPECT_NE(out_.str().find("\nerror: Cannot write to the trade log "), std::string::npos);
    EXPECT_NE(out_.str().find("TradeLog.txt: Is a directory.\n"), std::string::npos);
}

TEST_F(MultiwayWindowTest, ClosesWithTheProgramAndStaysOnTopWithIt)
{
    EXPECT_EQ(window_->parent(), &form_);
    EXPECT_TRUE(window_->isVisible());
    form_.systemMenuCommand(MainWindow::kMultiwayCommand);
    EXPECT_EQ(form_.findChildren<MultiwayWindow*>().size(), 1);
}

TEST(MultiwayWindowPicture, IsDrawnOffScreenWithTheExample)
{
    const QImage picture = multiwayWindowPicture().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 400);
    EXPECT_GT(picture.height(), 100);
}

// Twelve rows on a screen too small for them: the window keeps to the
// room it has and every control can be scrolled into view.
TEST_F(MultiwayWindowTest, AWindowLargerThanTheScreenScrollsItsRows)
{
    while (window_->rowCount() < MultiwayWindow::kMaxRows)
        window_->addRow();
    const QSize room(600, 300);
    window_->fitInto(room);
    EXPECT_LE(window_->width(), room.width());
    EXPECT_LE(window_->height(), room.height());
    auto* scroll = window_->findChild<QScrollArea*>(QStringLiteral("MW_Scroll"));
    ASSERT_NE(scroll, nullptr);
    for (const char* name : {"MW_Fixed12", "MW_Save", "MW_Heading10", "MW_Free1", "MW_GuaranteedPercent"}) {
        SCOPED_TRACE(name);
        auto* control = window_->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        scroll->ensureWidgetVisible(control, 0, 0);
        const QRect onPage(control->mapTo(scroll->widget(), QPoint()), control->size());
        const QRect view(scroll->horizontalScrollBar()->value(), scroll->verticalScrollBar()->value(),
            scroll->viewport()->width(), scroll->viewport()->height());
        EXPECT_TRUE(view.contains(onPage));
    }
    // With room enough, no scroll bar and the whole window.
    window_->fitInto(QSize(5000, 5000));
    EXPECT_EQ(window_->size(), scroll->widget()->size());
}

} // namespace
