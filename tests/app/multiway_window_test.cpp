#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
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
#include "multiway_search.h"
#include "multiway_window.h"
#include "profile_file.h"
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
    QCheckBox* tick(const char* name) { return window_->findChild<QCheckBox*>(QString::fromLatin1(name)); }
    // A click that searches answers off the GUI thread: waited for.
    void click(const char* name)
    {
        window_->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
        MultiwaySearches::waitUntilSettled();
    }
    // Two rows on one selection: the bookmaker's bet, kept, and its lay.
    void typeMatchedBet(const QString& stake, const QString& back, const QString& lay, const QString& comm)
    {
        window_->removeRow();
        paste("MW_Text1", QStringLiteral("Arsenal"));
        paste("MW_Odds1", back);
        paste("MW_Stake1", stake);
        if (!tick("MW_Fixed1")->isChecked())
            click("MW_Fixed1");
        paste("MW_Text2", QStringLiteral("Arsenal"));
        paste("MW_Odds2", lay);
        paste("MW_Comm2", comm);
        if (!tick("MW_Lay2")->isChecked())
            click("MW_Lay2");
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
    click("MW_Best");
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

// Published matched-betting examples: the lay that makes both results
// alike, to the cent.
TEST_F(MultiwayWindowTest, LaysAMatchedBetByTheStandardFormulas)
{
    struct Case {
        const char* kind; // the bookmaker row's tick: none, MW_Free1, MW_FreeReturned1
        const char *stake, *back, *lay, *comm;
        const char *layStake, *liability, *ifWins, *ifLoses;
    };
    const Case cases[] = {
        // 10 x 3.0 / 3.08 = 9.7403; 20 - 20.454; -10 + 9.5452
        {nullptr, "10", "3.0", "3.1", "2", "$9.74", "$20.45", "$-0.45", "$-0.45"},
        // 25 x 2.0 / 1.99 = 25.1256; 25 - 26.1352; -25 + 23.8735
        {nullptr, "25", "2.0", "2.04", "5", "$25.13", "$26.14", "$-1.14", "$-1.13"},
        // 10 x 5 / 6.18 = 8.0906; 50 - 42.068; 7.9282
        {"MW_Free1", "10", "6.0", "6.2", "2", "$8.09", "$42.07", "$7.93", "$7.93"},
        // 20 x 4.5 / 5.75 = 15.6522; 90 - 75.1296; 15.6522 x 0.95 = 14.8675
        {"MW_Free1", "20", "5.5", "5.8", "5", "$15.65", "$75.12", "$14.88", "$14.87"},
        // 10 x 6.0 / 6.18 = 9.7087; 60 - 50.492; 9.5158
        {"MW_FreeReturned1", "10", "6.0", "6.2", "2", "$9.71", "$50.49", "$9.51", "$9.52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layStake);
        paste("MW_Investment", QStringLiteral("1000"));
        for (const char* free : {"MW_Free1", "MW_FreeReturned1"})
            if (tick(free)->isChecked() != (c.kind && QLatin1String(c.kind) == QLatin1String(free)))
                click(free);
        typeMatchedBet(QString::fromLatin1(c.stake), QString::fromLatin1(c.back), QString::fromLatin1(c.lay),
            QString::fromLatin1(c.comm));
        EXPECT_EQ(text("MW_Stake2"), QString::fromLatin1(c.layStake));
        EXPECT_EQ(text("MW_Liability2"), QString::fromLatin1(c.liability));
        EXPECT_EQ(text("MW_Liability1"), QString());
        EXPECT_EQ(text("MW_OutcomeProfit1"), QStringLiteral("Arsenal: ") + QString::fromLatin1(c.ifWins));
        EXPECT_EQ(text("MW_OutcomeProfit2"), QStringLiteral("anything else: ") + QString::fromLatin1(c.ifLoses));
        // Both rows are on Arsenal: their Profit columns are its profit.
        EXPECT_EQ(text("MW_Profit2"), QString::fromLatin1(c.ifWins));
        EXPECT_EQ(text("MW_Arbs"), QString());
        EXPECT_TRUE(text("MW_Message").startsWith(QStringLiteral("Rows 1 and 2 are on Arsenal.")));
    }
}

// A free bet that returns its stake pays commission on its winnings
// alone: its Return column exactly and as bookmakers round.
TEST_F(MultiwayWindowTest, AFreeBetsReturnedStakePaysNoCommission)
{
    const struct {
        const char *odds, *comm, *ret;
    } cases[] = {
        {"6.0", "2", "$59.00"},   // 10 + 50 - 1.00
        {"1.796", "2.5", "$17.76"}, // 10 + 7.96 - 0.20 paid; 10 + 7.761 exactly
    };
    typeMatchedBet(QStringLiteral("10"), QStringLiteral("6.0"), QStringLiteral("6.2"), QStringLiteral("2"));
    click("MW_FreeReturned1");
    for (const bool paid : {false, true}) {
        if (tick("MW_PaidRounding")->isChecked() != paid)
            click("MW_PaidRounding");
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.odds) + (paid ? " paid" : ""));
            paste("MW_Odds1", QString::fromLatin1(c.odds));
            paste("MW_Comm1", QString::fromLatin1(c.comm));
            EXPECT_EQ(text("MW_Return1"), QString::fromLatin1(c.ret));
        }
    }
}

TEST_F(MultiwayWindowTest, ALayTakesNoFreeBetAndTheFreeKindsExcludeEachOther)
{
    click("MW_Free1");
    click("MW_FreeReturned1");
    EXPECT_FALSE(tick("MW_Free1")->isChecked());
    EXPECT_TRUE(tick("MW_FreeReturned1")->isChecked());
    click("MW_Free1");
    EXPECT_FALSE(tick("MW_FreeReturned1")->isChecked());

    click("MW_Lay1");
    EXPECT_FALSE(tick("MW_Free1")->isChecked());
    EXPECT_FALSE(tick("MW_Free1")->isEnabled());
    EXPECT_FALSE(tick("MW_FreeReturned1")->isEnabled());
    click("MW_Lay1");
    EXPECT_TRUE(tick("MW_Free1")->isEnabled());
    EXPECT_TRUE(tick("MW_FreeReturned1")->isEnabled());
    // A row that comes back keeps the rule.
    click("MW_Lay3");
    window_->removeRow();
    window_->addRow();
    EXPECT_FALSE(tick("MW_Lay3")->isChecked());
    EXPECT_TRUE(tick("MW_Free3")->isEnabled());
}

// Bad input on a lay: the message says what, every figure goes, and the
// stakes stay as they were.
TEST_F(MultiwayWindowTest, BadLayInputEmptiesTheFiguresAndKeepsTheStakes)
{
    struct Case {
        const char* field;
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"MW_Odds2", "1", "Row 2 is a lay: its price must be above 1."},
        {"MW_Odds2", "0.5", "Row 2 is a lay: its price must be above 1."},
        {"MW_Comm2", "100", "Row 2 is a lay: its commission must be from 0 to below 100 %, or it can win nothing."},
        {"MW_Investment", "30",
            "With the lay liabilities this trade needs $30.45, more than the investment of $30.00: raise the investment "
            "or lower the stakes."},
        {"MW_Stake2", "50",
            "With the lay liabilities this trade needs $115.00, more than the investment of $100.00: raise the "
            "investment or lower the stakes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        paste("MW_Investment", QStringLiteral("100"));
        typeMatchedBet(QStringLiteral("10"), QStringLiteral("3.0"), QStringLiteral("3.1"), QStringLiteral("2"));
        ASSERT_EQ(text("MW_Stake2"), QStringLiteral("$9.74"));
        paste(c.field, QString::fromLatin1(c.value));
        EXPECT_EQ(text("MW_Message"), QString::fromLatin1(c.message));
        if (QLatin1String(c.field) != QLatin1String("MW_Stake2")) {
            EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$9.74"));
        }
        EXPECT_EQ(text("MW_Stake1"), QStringLiteral("10"));
        for (const char* figure : {"MW_Liability2", "MW_Return2", "MW_Profit1", "MW_ProfitPercent2", "MW_Total",
                 "MW_Guaranteed", "MW_GuaranteedPercent", "MW_OutcomeProfit1", "MW_OutcomeProfit2"})
            EXPECT_EQ(text(figure), QString()) << figure;
    }
}

TEST_F(MultiwayWindowTest, RowsNameTheirOutcomes)
{
    // Equal ignoring case and blanks: one outcome, the rows' first name.
    paste("MW_Text1", QStringLiteral("Man Utd"));
    paste("MW_On3", QStringLiteral(" man  UTD "));
    EXPECT_EQ(text("MW_Message"), QStringLiteral("Rows 1 and 3 are on Man Utd."));
    EXPECT_EQ(text("MW_OutcomeProfit1").section(QLatin1Char(':'), 0, 0), QStringLiteral("Man Utd"));
    EXPECT_EQ(text("MW_OutcomeProfit2").section(QLatin1Char(':'), 0, 0), QStringLiteral("Outcome 2"));
    EXPECT_EQ(text("MW_OutcomeProfit3"), QString());

    // An empty name matches none: two unnamed rows are two outcomes.
    paste("MW_On3", QString());
    paste("MW_Text1", QString());
    paste("MW_Text3", QString());
    EXPECT_EQ(text("MW_Message"), QString());
    EXPECT_EQ(text("MW_OutcomeProfit1").section(QLatin1Char(':'), 0, 0), QStringLiteral("Row 1"));
    EXPECT_EQ(text("MW_OutcomeProfit3").section(QLatin1Char(':'), 0, 0), QStringLiteral("Row 3"));
    EXPECT_EQ(text("MW_OutcomeProfit4"), QString());
    // Rows on outcomes of their own split as a plain back market does.
    EXPECT_EQ(text("MW_Stake1"), QStringLiteral("$402.10"));
    EXPECT_EQ(text("MW_Arbs"), QStringLiteral("95.65%"));

    // Rows that do not cover every outcome: anything else loses every back.
    click("MW_AllOutcomes");
    EXPECT_EQ(text("MW_OutcomeProfit4").section(QLatin1Char(':'), 0, 0), QStringLiteral("anything else"));
    EXPECT_EQ(text("MW_Arbs"), QString());
    EXPECT_EQ(text("MW_Guaranteed"), QStringLiteral("$-1000.00"));
}

TEST_F(MultiwayWindowTest, TheLayShiftStepsWithTheArrowKeysAndSaysWhenItCannotApply)
{
    paste("MW_Investment", QStringLiteral("100"));
    typeMatchedBet(QStringLiteral("10"), QStringLiteral("3.0"), QStringLiteral("3.1"), QStringLiteral("2"));
    field("MW_LayShift")->setFocus();
    for (int i = 0; i < 3; ++i)
        press("MW_LayShift", Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(text("MW_LayShift"), QStringLiteral("3"));
    // 974 + 0.03 x (1020.41 - 974) = 975.39 cents
    EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$9.75"));
    paste("MW_LayShift", QStringLiteral("-100"));
    press("MW_LayShift", Qt::Key_Down, Qt::NoModifier);
    EXPECT_EQ(text("MW_LayShift"), QStringLiteral("-100"));
    EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$9.52"));
    EXPECT_EQ(text("MW_OutcomeProfit1"), QStringLiteral("Arsenal: $0.01"));
    // A new name for the same outcome moves nothing.
    paste("MW_Text1", QStringLiteral("ARSENAL"));
    EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$9.52"));
    EXPECT_TRUE(text("MW_Message").startsWith(QStringLiteral("Lay shift -100: row 2's lay stake is $9.52")));
    EXPECT_EQ(text("MW_OutcomeProfit1"), QStringLiteral("ARSENAL: $0.01"));
    // A stake typed over the split is the user's.
    paste("MW_Stake2", QStringLiteral("9.60"));
    EXPECT_TRUE(text("MW_Message").startsWith(QStringLiteral("The lay shift moves the lay stake of a split")));
    paste("MW_LayShift", QStringLiteral("-100"));
    EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$9.52"));

    // Two lays to move, or none: the message says the shift is not used.
    window_->addRow();
    paste("MW_Odds3", QStringLiteral("2.5"));
    paste("MW_On3", QStringLiteral("Arsenal"));
    click("MW_Lay3");
    EXPECT_TRUE(text("MW_Message").startsWith(
        QStringLiteral("The lay shift moves the stake of one lay row that is not fixed; this market has 2, so")))
        << text("MW_Message").toStdString();
    click("MW_Lay3");
    click("MW_Lay2");
    EXPECT_TRUE(text("MW_Message").contains(QStringLiteral("this market has none")));
}

// Asian -0.25 at 2.00 against +0.25 at 2.10 on $1000: the draw settles
// half of each, so it pays half the away win, and the split sets home and
// draw level: s1 - s2 = (1.1 s2 - s1) / 2 gives s1 = 3.1 s2 / 3, $508.20
// and $491.80. Home 16.40, draw (540.98 - 508.20) / 2 = 16.39, away 32.78.
TEST_F(MultiwayWindowTest, LinesMakeAMarketOverTheScoreClasses)
{
    window_->removeRow();
    paste("MW_On1", QStringLiteral("home -0.25"));
    paste("MW_Odds1", QStringLiteral("2.00"));
    paste("MW_On2", QStringLiteral("A +0.5,0"));
    paste("MW_Odds2", QStringLiteral("2.10"));
    EXPECT_EQ(text("MW_Stake1"), QStringLiteral("$508.20"));
    EXPECT_EQ(text("MW_Stake2"), QStringLiteral("$491.80"));
    EXPECT_EQ(text("MW_OutcomeProfit1"), QStringLiteral("Home by 1 or more: $16.40"));
    EXPECT_EQ(text("MW_OutcomeProfit2"), QStringLiteral("Draw: $16.39"));
    EXPECT_EQ(text("MW_OutcomeProfit3"), QStringLiteral("Away by 1 or more: $32.78"));
    EXPECT_EQ(text("MW_Guaranteed"), QStringLiteral("$16.39"));
    // No arbitrage percentage: the rows are not one bet on each outcome;
    // and the classes cover every score by themselves.
    EXPECT_EQ(text("MW_Arbs"), QString());
    EXPECT_FALSE(tick("MW_AllOutcomes")->isEnabled());
    EXPECT_EQ(text("MW_Message"),
        QStringLiteral("A middle: beyond the guaranteed $16.39, Away by 1 or more pays $16.39 more."));
    // A row's profit is where its line wins.
    EXPECT_EQ(text("MW_Profit1"), QStringLiteral("$16.40"));
    EXPECT_EQ(text("MW_Profit2"), QStringLiteral("$32.78"));

    // Whole stakes of $508 and $491: home 17, draw (540.10 - 508) / 2 =
    // 16.05, away 32.10; a dollar's step leaves home 95 cents above too.
    click("MW_Best");
    EXPECT_EQ(text("MW_Message"),
        QStringLiteral("Best whole stakes in steps of $1: a guaranteed profit of $16.05 on $999.00. A middle: beyond the "
                       "guaranteed $16.05, Home by 1 or more pays $0.95 more and Away by 1 or more pays $16.05 more."));
    EXPECT_EQ(text("MW_OutcomeProfit2"), QStringLiteral("Draw: $16.05"));
}

TEST_F(MultiwayWindowTest, EveryRowOfALineMarketNeedsALineItCanRead)
{
    const struct {
        const char* on1;
        const char* on3;
        const char* message;
    } cases[] = {
        {"over 2.5", "", "Row 3 is on no line: in a market with lines every row needs its outcome, such as home -0.25, "
                         "over 2.5 or X2."},
        {"", "X2", "Row 1 is on no line: in a market with lines every row needs its outcome, such as home -0.25, "
                   "over 2.5 or X2."},
        {"home -0.3", "away", "Row 1 outcome: 'home -0.3' is not a line: lines go in quarters of a goal."},
        {"over -1", "under 2.5", "Row 1 outcome: 'over -1' is not a line: a goal total has no sign."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.on1);
        paste("MW_On1", QString::fromLatin1(c.on1));
        paste("MW_On2", QStringLiteral("draw"));
        paste("MW_On3", QString::fromLatin1(c.on3));
        EXPECT_EQ(text("MW_Message"), QString::fromLatin1(c.message));
        EXPECT_EQ(text("MW_Guaranteed"), QString());
        EXPECT_EQ(text("MW_OutcomeProfit1"), QString());
    }
    // Bare match results name outcomes as they always have.
    paste("MW_On1", QStringLiteral("Home"));
    paste("MW_On2", QStringLiteral("draw"));
    paste("MW_On3", QStringLiteral("AWAY"));
    EXPECT_EQ(text("MW_Message"), QString());
    EXPECT_EQ(text("MW_Arbs"), QStringLiteral("95.65%"));
    EXPECT_EQ(text("MW_OutcomeProfit1"), QStringLiteral("Home: $45.46"));
    EXPECT_TRUE(tick("MW_AllOutcomes")->isEnabled());
}

// A settings file of back bets reads as before; lay rows, their names and
// free kinds come back, and a row that is two kinds at once does not.
TEST(MultiwayWindowSettings, LoadAndSaveLayRows)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("brelkin.ini"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Multiway]\r\nRows=3\r\nText1=Arsenal\r\nOdds1=3.0\r\nFixed1=1\r\nStake1=10\r\n"
                   "Text2=Lay\r\nOn2=arsenal\r\nOdds2=3.1\r\nComm2=2\r\nLay2=1\r\nFreeReturned1=1\r\n"
                   "Odds3=4\r\nLay3=1\r\nFree3=1\r\nAllOutcomes=1\r\nLayShift=-40\r\n");
    }
    std::ostringstream ignored;
    RecordingDesktop desktop(&ignored);
    MultiwayWindow window(desktop, path, [](const QString&, const QString&) {});
    auto shown = [&](const char* name) {
        if (auto* box = window.findChild<QCheckBox*>(QString::fromLatin1(name)))
            return QString::number(box->isChecked());
        if (auto* label = window.findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        return window.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    };
    EXPECT_EQ(shown("MW_On2"), QStringLiteral("arsenal"));
    EXPECT_EQ(shown("MW_Lay2"), QStringLiteral("1"));
    EXPECT_EQ(shown("MW_FreeReturned1"), QStringLiteral("1"));
    EXPECT_EQ(shown("MW_LayShift"), QStringLiteral("-40"));
    EXPECT_EQ(shown("MW_Odds3"), QString());
    EXPECT_EQ(shown("MW_Lay3"), QStringLiteral("0"));
    EXPECT_TRUE(shown("MW_Message").startsWith(QStringLiteral("Saved row 3 could not be read and starts empty.")));

    // Unticked, a stored tick is written as unticked, not left behind.
    window.findChild<QCheckBox*>(QStringLiteral("MW_Lay2"))->click();
    storage::ProfileFile file(path);
    window.saveSettings(file);
    EXPECT_EQ(file.readString(QStringLiteral("Multiway"), QStringLiteral("Lay2"), QString()), QStringLiteral("0"));
    EXPECT_EQ(file.readString(QStringLiteral("Multiway"), QStringLiteral("On2"), QString()), QStringLiteral("arsenal"));
    // Keys that were never set are not written.
    EXPECT_EQ(file.readString(QStringLiteral("Multiway"), QStringLiteral("Lay1"), QStringLiteral("absent")),
        QStringLiteral("absent"));
}

} // namespace

TEST_F(MultiwayWindowTest, ATargetsStakesAreSearchedWhenTheTargetOrTheMarketChanges)
{
    // Found off the GUI thread: until then the window says it is finding them.
    paste("MW_Target", QStringLiteral("50"));
    EXPECT_EQ(text("MW_Message"),
        QStringLiteral("Finding the least stakes that guarantee the target of $50.00\u2026 (Esc stops)"));
    MultiwaySearches::waitUntilSettled();
    const QString found = text("MW_Message");
    EXPECT_TRUE(found.startsWith(QStringLiteral("The least stakes in cents that guarantee the target of $50.00"))) << found.toStdString();
    EXPECT_EQ(window_->searchState(), QStringLiteral("proven"));
    const QString stake = text("MW_Stake1");
    // The investment, unused while the target holds an amount: the same
    // stakes at once, no search.
    paste("MW_Investment", QStringLiteral("2000"));
    EXPECT_EQ(text("MW_Message"), found);
    EXPECT_EQ(text("MW_Stake1"), stake);
    // The market or the target: searched again.
    paste("MW_Odds1", QStringLiteral("2.70"));
    EXPECT_EQ(window_->searchState(), QStringLiteral("searching"));
    MultiwaySearches::waitUntilSettled();
    EXPECT_NE(text("MW_Stake1"), stake);
    paste("MW_Target", QStringLiteral("60"));
    EXPECT_EQ(window_->searchState(), QStringLiteral("searching"));
    MultiwaySearches::waitUntilSettled();
    EXPECT_EQ(window_->searchState(), QStringLiteral("proven"));
}

TEST_F(MultiwayWindowTest, EscStopsASearchHeldAfterItsFirstAnswer)
{
    paste("MW_Investment", QStringLiteral("999999.99"));
    paste("MW_Odds1", QStringLiteral("1.00002"));
    paste("MW_Odds2", QStringLiteral("85288.264908"));
    paste("MW_Odds3", QStringLiteral("233932.491323"));
    paste("MW_Step", QStringLiteral("0.01"));
    MultiwaySearches::waitUntilSettled();
    MultiwaySearches::hold(true);
    click("MW_Best");
    EXPECT_EQ(window_->searchState(), QStringLiteral("searching"));
    EXPECT_TRUE(text("MW_Message").endsWith(QStringLiteral("Still searching\u2026 (Esc stops).")));
    press("MW_Investment", Qt::Key_Escape, Qt::NoModifier);
    MultiwaySearches::waitUntilSettled();
    MultiwaySearches::hold(false);
    EXPECT_EQ(window_->searchState(), QStringLiteral("stopped"));
    EXPECT_TRUE(text("MW_Message").startsWith(QStringLiteral("Stopped before the best could be proven: $3.99 guaranteed")));
}
