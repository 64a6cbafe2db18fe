// The fields that hold figures, where a script cannot look: the paste
// rule itself, the context menu and drops, the disabled look as drawn,
// a click on a disabled field, and long amounts drawn in full.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <sstream>

#include "click_label.h"
#include "filter_edit.h"
#include "main_window.h"
#include "multiway_window.h"
#include "pasted_number.h"
#include "program_start.h"
#include "recording_desktop.h"
#include "text_fit.h"

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

TEST(PastedNumber, GroupingCommasGoALoneCommaIsThePointAllElseStays)
{
    const struct {
        const char* pasted;
        const char* result;
    } cases[] = {
        // Grouped by commas: one to three digits, then groups of three.
        {"1,000", "1000"},
        {"+2,100", "+2100"},
        {"12,345.67", "12345.67"},
        {"$1,000", "$1000"},
        {"-1,234,567.89", "-1234567.89"},
        {"999,999", "999999"},
        {" 1,000 ", " 1000 "},
        {"$-1,000", "$-1000"},
        {"-$1,000", "-$1000"},
        // Exactly one comma and no point: the decimal comma.
        {"2,10", "2.10"},
        {"60,5", "60.5"},
        {",5", ".5"},
        {"1,0000", "1.0000"},
        {"1234,567", "1234.567"},
        {"1,2", "1.2"},
        // Anything else as it is.
        {"1,000,00", "1,000,00"},
        {"2,1.5", "2,1.5"},
        {"1,000.", "1,000."},
        {"1,,000", "1,,000"},
        {"1,000,000,", "1,000,000,"},
        {"2.10", "2.10"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        EXPECT_EQ(pastedNumberText(QString::fromUtf8(c.pasted)), QString::fromUtf8(c.result));
    }
}

// The real window over an empty folder, with odds 2.10 and 2.05 typed.
class FigureFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        prepareApplication(*qApp);
        form_ = std::make_unique<MainWindow>(desktop_, folder_.path());
        field(QStringLiteral("ET_Input1"))->setText(QStringLiteral("2.10"));
        field(QStringLiteral("ET_Input2"))->setText(QStringLiteral("2.05"));
    }

    FilterEdit* field(const QString& name) const { return form_->findChild<FilterEdit*>(name); }
    QLabel* panel(const QString& name) const { return form_->findChild<QLabel*>(name); }
    QString text(const QString& name) const
    {
        if (FilterEdit* edit = field(name))
            return edit->text();
        return panel(name)->text();
    }

    // The colour drawn in the middle of a control, as on screen.
    QColor drawnColor(const QString& name) const
    {
        QWidget* widget = form_->findChild<QWidget*>(name);
        const QImage image = form_->grab().toImage();
        return image.pixelColor(widget->mapTo(form_.get(), QPoint(widget->width() - 6, widget->height() / 2)));
    }

    // Saves what the window shows when BRELKIN_SHOT_DIR names a folder,
    // for a person to look at.
    void saveShot(const QString& name) const
    {
        const QString folder = qEnvironmentVariable("BRELKIN_SHOT_DIR");
        if (!folder.isEmpty())
            form_->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }

    QTemporaryDir folder_;
    std::ostringstream out_;
    RecordingDesktop desktop_{&out_};
    std::unique_ptr<MainWindow> form_;
};

TEST_F(FigureFields, TheContextMenuPastesThroughTheCommaRuleAndRecomputes)
{
    FilterEdit* stake = field(QStringLiteral("ET_Invest1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("60,5"));
    stake->selectAll();
    std::unique_ptr<QMenu> menu(stake->createContextMenu());
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Paste")))
            paste = action;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    EXPECT_EQ(text(QStringLiteral("ET_Invest1")), QStringLiteral("60.5"));
    EXPECT_EQ(text(QStringLiteral("Pnl_DollarReturn1")), QStringLiteral("$127.05"));
    EXPECT_EQ(text(QStringLiteral("Pnl_TotalBets")), QStringLiteral("$111.10"));

    // The menu's Copy of the whole stake leaves the "$" out.
    stake->setText(QStringLiteral("$50.06"));
    stake->selectAll();
    menu.reset(stake->createContextMenu());
    for (QAction* action : menu->actions())
        if (action->text().startsWith(QLineEdit::tr("&Copy")))
            action->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("50.06"));
}

TEST_F(FigureFields, TextDroppedInIsPastedThroughTheCommaRuleAndRecomputes)
{
    FilterEdit* stake = field(QStringLiteral("ET_Invest2"));
    stake->setText(QString());
    QMimeData data;
    data.setText(QStringLiteral("$1,000"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stake, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stake, &drop);
    EXPECT_EQ(stake->text(), QStringLiteral("$1000"));
    EXPECT_EQ(text(QStringLiteral("Pnl_DollarReturn2")), QStringLiteral("$2050.00"));
    EXPECT_EQ(text(QStringLiteral("Pnl_TotalBets")), QStringLiteral("$1049.40"));
}

TEST_F(FigureFields, AClickOnADisabledFieldLeavesNoFieldTakingKeys)
{
    form_->findChild<ClickLabel*>(QStringLiteral("Label4"))->click();
    FilterEdit* odds = field(QStringLiteral("ET_Input2"));
    FilterEdit* stake = field(QStringLiteral("ET_Invest1"));
    ASSERT_FALSE(stake->isEnabled());
    odds->setFocus();
    ASSERT_EQ(form_->focusWidget(), odds);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), stake->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(stake, &press);
    EXPECT_EQ(form_->focusWidget(), nullptr);
    EXPECT_FALSE(odds->hasFocus());
}

TEST_F(FigureFields, DisabledStakeFieldsAreDrawnDisabledAfterEveryClearing)
{
    // Disabled at first start, before any colour was set.
    MainWindow fresh(desktop_, folder_.path());
    const QColor disabled = fresh.grab().toImage().pixelColor(
        fresh.findChild<QWidget*>(QStringLiteral("ET_Invest1"))->mapTo(&fresh, QPoint(51, 10)));
    const QColor enabled = drawnColor(QStringLiteral("ET_Invest1"));
    ASSERT_NE(disabled, enabled);

    // Cleared by the "Odds" label; then cleared after commission had
    // turned the stake yellow.
    auto* clearOdds = form_->findChild<ClickLabel*>(QStringLiteral("Label4"));
    clearOdds->click();
    EXPECT_EQ(drawnColor(QStringLiteral("ET_Invest1")), disabled);
    EXPECT_EQ(drawnColor(QStringLiteral("ET_Invest2")), disabled);
    saveShot(QStringLiteral("disabled-after-clearing"));

    field(QStringLiteral("ET_Input1"))->setText(QStringLiteral("2.10"));
    field(QStringLiteral("ET_Input2"))->setText(QStringLiteral("2.05"));
    form_->findChild<QCheckBox*>(QStringLiteral("ChkBx_Comm1"))->setChecked(true);
    EXPECT_EQ(drawnColor(QStringLiteral("ET_Invest1")), QColor(255, 255, 0));
    field(QStringLiteral("ET_Input2"))->setText(QString());
    EXPECT_EQ(drawnColor(QStringLiteral("ET_Invest1")), disabled);
    EXPECT_EQ(drawnColor(QStringLiteral("ET_Invest2")), disabled);
}

TEST_F(FigureFields, AmountsUpToTenMillionAreDrawnInFull)
{
    const QStringList figures = {QStringLiteral("ET_Invest1"), QStringLiteral("ET_Invest2"),
        QStringLiteral("Pnl_DollarReturn1"), QStringLiteral("Pnl_DollarReturn2"), QStringLiteral("Pnl_DollarProfit1"),
        QStringLiteral("Pnl_DollarProfit2"), QStringLiteral("Pnl_PercentProfit1"), QStringLiteral("Pnl_PercentProfit2"),
        QStringLiteral("Pnl_TotalBets")};
    auto expectAllInFull = [&] {
        form_->grab();
        for (const QString& name : figures) {
            QWidget* widget = form_->findChild<QWidget*>(name);
            const QString shown = text(name);
            SCOPED_TRACE((name + QLatin1Char(' ') + shown).toStdString());
            EXPECT_LE(QFontMetrics(widget->font()).horizontalAdvance(shown), TextFitter::textRoom(widget));
            // Narrowed and shrunk, but still of a size to read.
            EXPECT_GE(widget->font().pixelSize(), 7);
        }
    };

    // Stakes typed by hand: $9,999,999.99 on leg 1 and nothing on leg 2
    // lose all of leg 1's stake on leg 2.
    field(QStringLiteral("ET_Invest1"))->selectAll();
    field(QStringLiteral("ET_Invest1"))->pasteText(QStringLiteral("$9,999,999.99"));
    field(QStringLiteral("ET_Invest2"))->selectAll();
    field(QStringLiteral("ET_Invest2"))->pasteText(QStringLiteral("0"));
    ASSERT_EQ(text(QStringLiteral("ET_Invest1")), QStringLiteral("$9999999.99"));
    ASSERT_EQ(text(QStringLiteral("Pnl_DollarProfit2")), QStringLiteral("$-9999999.99"));
    expectAllInFull();
    saveShot(QStringLiteral("stake-9999999.99"));

    field(QStringLiteral("ET_Invest1"))->selectAll();
    field(QStringLiteral("ET_Invest1"))->pasteText(QStringLiteral("1,234,567.89"));
    ASSERT_EQ(text(QStringLiteral("Pnl_DollarProfit2")), QStringLiteral("$-1234567.89"));
    expectAllInFull();
    saveShot(QStringLiteral("profit-minus-1234567.89"));

    // The investment split at its largest, and the ten-million limit.
    field(QStringLiteral("ET_InvestAmount"))->setText(QStringLiteral("999999"));
    expectAllInFull();
    field(QStringLiteral("ET_Invest1"))->selectAll();
    field(QStringLiteral("ET_Invest1"))->pasteText(QStringLiteral("10000000.00"));
    field(QStringLiteral("ET_Invest2"))->selectAll();
    field(QStringLiteral("ET_Invest2"))->pasteText(QStringLiteral("0"));
    ASSERT_EQ(text(QStringLiteral("Pnl_DollarProfit2")), QStringLiteral("$-10000000.00"));
    expectAllInFull();

    // Short again: the field's own font comes back.
    field(QStringLiteral("ET_InvestAmount"))->setText(QStringLiteral("100"));
    form_->grab();
    EXPECT_EQ(field(QStringLiteral("ET_Invest1"))->font(), field(QStringLiteral("ET_InvestAmount"))->font());
}

// A European site's "1,925" is a price with a decimal comma in every odds
// field of both windows; money fields keep the grouping rule.
TEST_F(FigureFields, PastedPricesKeepTheirDecimalCommaInBothWindows)
{
    form_->systemMenuCommand(MainWindow::kMultiwayCommand);
    MultiwayWindow* multiway = form_->multiwayWindow();
    ASSERT_NE(multiway, nullptr);
    const auto pasteInto = [](FilterEdit* edit, const QString& text) {
        edit->clear();
        edit->pasteText(text);
        return edit->text();
    };
    const struct {
        const char* pasted;
        const char* price; // what every odds field then holds
        const char* money; // what every money field then holds
    } cases[] = {
        {"1,925", "1.925", "1925"},
        {"1,5", "1.5", "1.5"},
        {"1,000", "1.000", "1000"},
        {"+1,000", "+1000", "+1000"},
        {"-1,250", "-1250", "-1250"},
        {"-110,5", "-110,5", "-110.5"},
        {"+,5", "+,5", "+.5"},
        {"1,234.50", "1234.50", "1234.50"},
        {" 1,925 ", " 1.925 ", " 1925 "},
        {"1,234,567", "1234567", "1234567"},
        {"2.10", "2.10", "2.10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        const QString pasted = QString::fromUtf8(c.pasted);
        for (const char* name : {"ET_Input1", "ET_Input2", "ET_Input3"})
            EXPECT_EQ(pasteInto(field(QString::fromLatin1(name)), pasted), QString::fromUtf8(c.price)) << name;
        for (const char* name : {"MW_Odds1", "MW_Odds2", "MW_Odds3"})
            EXPECT_EQ(pasteInto(multiway->findChild<FilterEdit*>(QString::fromLatin1(name)), pasted),
                QString::fromUtf8(c.price)) << name;
        for (const char* name : {"ET_InvestAmount", "ET_Invest1", "ET_Comm2"})
            EXPECT_EQ(pasteInto(field(QString::fromLatin1(name)), pasted), QString::fromUtf8(c.money)) << name;
        for (const char* name : {"MW_Investment", "MW_Stake1", "MW_Comm2"})
            EXPECT_EQ(pasteInto(multiway->findChild<FilterEdit*>(QString::fromLatin1(name)), pasted),
                QString::fromUtf8(c.money)) << name;
    }
    // The price that once read as American 1925 now prices the pair.
    field(QStringLiteral("ET_Input1"))->clear();
    field(QStringLiteral("ET_Input1"))->pasteText(QStringLiteral("1,925"));
    EXPECT_EQ(text(QStringLiteral("Lbl_EU1")), QStringLiteral("1.925"));
}

} // namespace
