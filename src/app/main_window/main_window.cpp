#include "main_window.h"
#include "ui_main_window.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QToolTip>

#include <optional>

#include "app_look.h"
#include "log_import_run.h"
#include "filter_edit.h"
#include "form_texts.h"
#include "program_files.h"
#include "trade_store.h"
#include "value_label_accessible.h"

namespace {
const char* const kShortcut = "commandShortcut";
const char* const kCommandName = "commandName";
const char* const kCommandNote = "commandNote";
} // namespace

MainWindow::MainWindow(Desktop& desktop, const QString& programFolder, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::MainWindow>()), desktop_(desktop), programFolder_(programFolder),
      files_(storage::locateProgramFiles(programFolder))
{
    ValueLabelAccessible::install();
    ui_->setupUi(this);
    ui_->RGroupRounding->adoptItems();
    applyFonts();
    setUpWindowFrame();
    setWindowIcon(brelkinIcon());
    ui_->BtBtn_FindBestVal->setIcon(QIcon(findBestPicture()));
    ui_->BtBtn_FindBestVal->setIconSize(QSize(20, 20));
    ui_->SpdBtn_TruncateBets->setIcon(QIcon(scissorsPicture()));
    ui_->SpdBtn_TruncateBets->setIconSize(QSize(20, 20));
    ui_->SpdBtn_SaveCommentintoLogfile->setIcon(QIcon(pagePicture()));
    ui_->SpdBtn_SaveCommentintoLogfile->setIconSize(QSize(17, 17));
    ui_->BtBtn_SaveLog->setIcon(QIcon(pagePenPicture()));
    ui_->BtBtn_SaveLog->setIconSize(QSize(17, 17));
    for (QLineEdit* description : {ui_->ET_Text1, ui_->ET_Text2, ui_->ET_Text3})
        description->setMaxLength(kLongestDescription);
    wireEvents();
    addCommandShortcuts();
    addCommandNotes();
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("valueName").isValid())
            announcedValues_.insert(label, label->text());
    startUp();
}

void MainWindow::addCommandShortcuts()
{
    // Alt with a letter: the edit fields use Ctrl and the plain keys, and
    // the key filters never see a shortcut. Shift picks the second leg.
    const struct {
        QWidget* control;
        const char* keys;
        const char* name; // for controls without a hint of their own
    } commands[] = {
        {ui_->SpdBtn_Maximise1, "Alt+M", nullptr},
        {ui_->SpdBtn_Maximise2, "Alt+Shift+M", nullptr},
        {ui_->SpdBtn_Optimise1, "Alt+O", nullptr},
        {ui_->SpdBtn_Optimse2, "Alt+Shift+O", nullptr},
        {ui_->SpdBtn_TruncateBets, "Alt+T", nullptr},
        {ui_->BtBtn_FindBestVal, "Alt+B", nullptr},
        {ui_->Label3, "Alt+I", "Split the investment again"},
        {ui_->Label4, "Alt+C", "Clear the odds"},
        {ui_->Label5, "Alt+D", "Clear the descriptions"},
        {ui_->SpdBtn_Help, "Alt+A", nullptr},
        {ui_->BtBtn_SaveLog, "Alt+S", nullptr},
        {ui_->SpdBtn_SaveCommentintoLogfile, "Alt+N", nullptr},
        {findChild<QWidget*>(QStringLiteral("mxCaptionHelp")), "F1", nullptr},
        {findChild<QWidget*>(QStringLiteral("mxCaptionReadLogFile")), "Alt+L", nullptr},
        // Most window managers keep Alt+Space for their own menu; Shift+F10
        // and the Menu key, the keyboard's context-menu keys, reach us.
        {findChild<QWidget*>(QStringLiteral("SystemMenu")), "Shift+F10", "System menu"},
        {findChild<QWidget*>(QStringLiteral("SystemMenu")), "Menu", nullptr},
        {findChild<QWidget*>(QStringLiteral("SystemMenu")), "Alt+Space", nullptr},
    };
    for (const auto& command : commands) {
        QWidget* control = command.control;
        const QKeySequence keys(QString::fromLatin1(command.keys));
        // The first keys of a control are the ones its hint shows.
        if (!control->property(kShortcut).isValid()) {
            control->setProperty(kShortcut, keys.toString(QKeySequence::NativeText));
            if (command.name)
                control->setProperty(kCommandName, QString::fromLatin1(command.name));
            control->setAccessibleDescription(shownHint(control));
            control->installEventFilter(this);
        }
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, control, [control] {
            // Exactly what a click does, and nothing while disabled.
            if (!control->isEnabled())
                return;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                button->click();
            else if (auto* label = qobject_cast<ClickLabel*>(control))
                label->click();
        });
    }
}

QString MainWindow::shownTip(const QWidget* control)
{
    const QString note = control->property(kCommandNote).toString();
    const QString hint = shownHint(control);
    if (note.isEmpty() || hint.isEmpty())
        return hint + note;
    return hint + QLatin1Char('\n') + note;
}

void MainWindow::addCommandNotes()
{
    // What a bettor could not guess from a button's name, said where the
    // mouse rests; the hints themselves stay as designed.
    const char* const maximise = "The other leg breaks even, or ends a few cents below.";
    const char* const commission = "A percentage changed while its box is ticked is worked out on the stakes as they "
                                   "are; <- Investment splits again.";
    const char* const price = "A decimal price of 100 or more needs its point (150.0): 150 is American.";
    const struct {
        QList<QWidget*> controls;
        const char* note;
    } notes[] = {
        {{ui_->BtBtn_FindBestVal}, "The most balanced whole pair near the split, up to some 10-30 % above it: it can "
                                   "stake more than the investment, and cutting the cents can guarantee more."},
        {{ui_->SpdBtn_Maximise1, ui_->SpdBtn_Maximise2}, maximise},
        {{ui_->Pnl_Profit}, "Before commission: the share of the winnings that is profit, not the return on the stakes."},
        {{ui_->ET_Comm1, ui_->ET_Comm2}, commission},
        {{ui_->ET_Input1, ui_->ET_Input2, ui_->ET_Input3}, price},
    };
    for (const auto& n : notes)
        for (QWidget* control : n.controls) {
            control->setProperty(kCommandNote, QString::fromUtf8(n.note));
            control->installEventFilter(this);
        }
}

QString MainWindow::shownHint(const QWidget* control)
{
    const QString keys = control->property(kShortcut).toString();
    QString hint = control->toolTip();
    if (hint.isEmpty())
        hint = control->property(kCommandName).toString();
    if (keys.isEmpty())
        return hint;
    return hint.isEmpty() ? keys : hint + QStringLiteral(" (") + keys + QLatin1Char(')');
}

void MainWindow::announceValueChanges()
{
    // A label has no change signal, and its own name-change event is off
    // once it has a fixed accessible name; every change of a value comes
    // from a handler, so they are compared after each.
    for (auto it = announcedValues_.begin(); it != announcedValues_.end(); ++it) {
        if (it.key()->text() == it.value())
            continue;
        it.value() = it.key()->text();
        // Qt passes it on only while a screen reader listens.
        QAccessibleValueChangeEvent event(it.key(), it.value());
        QAccessible::updateAccessibility(&event);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The hint as shown carries the command's shortcut; the hint text
    // itself stays as designed.
    auto* control = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::ToolTip && control
        && (control->property(kShortcut).isValid() || control->property(kCommandNote).isValid())) {
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), shownTip(control), control);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Out of line: the trade store is only declared in the header.
MainWindow::~MainWindow() = default;

void MainWindow::applyFonts()
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString role = widget->property("fontRole").toString();
        if (!role.isEmpty())
            widget->setFont(brelkinFont(role));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            label->setIndent(0);
            if (label->property("autoSize").toBool())
                label->adjustSize();
        }
    }
}

void MainWindow::wireEvents()
{
    // Every handler runs through guarded(): an error ends that handler and
    // shows the error box; whoever raised the event carries on.
    auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    auto filter = [this](FilterEdit* field, void (MainWindow::*handler)(QChar&, int), int line) {
        field->setKeyFilter([this, handler, line](QChar& key) { guarded([&] { (this->*handler)(key, line); }); });
    };

    auto onLeg = [this](auto* sender, auto signal, void (MainWindow::*handler)(int), int leg) {
        connect(sender, signal, this, [this, handler, leg] { guarded([this, handler, leg] { (this->*handler)(leg); }); });
    };
    onLeg(ui_->ET_Input1, &QLineEdit::textChanged, &MainWindow::oddsLineChanged, 0);
    onLeg(ui_->ET_Input2, &QLineEdit::textChanged, &MainWindow::oddsLineChanged, 1);
    onLeg(ui_->ET_Input3, &QLineEdit::textChanged, &MainWindow::oddsLineChanged, 2);
    onLeg(ui_->ET_InvestAmount, &QLineEdit::textChanged, &MainWindow::oddsLineChanged, 0);
    on(ui_->ET_Invest1, &QLineEdit::textChanged, &MainWindow::stakeChanged);
    on(ui_->ET_Invest2, &QLineEdit::textChanged, &MainWindow::stakeChanged);
    on(ui_->ET_Comm1, &QLineEdit::textChanged, &MainWindow::commissionChanged);
    on(ui_->ET_Comm2, &QLineEdit::textChanged, &MainWindow::commissionChanged);

    filter(ui_->ET_Input1, &MainWindow::filterOddsKey, 0);
    filter(ui_->ET_Input2, &MainWindow::filterOddsKey, 1);
    filter(ui_->ET_Input3, &MainWindow::filterOddsKey, 2);
    ui_->ET_InvestAmount->setKeyFilter([this](QChar& key) { guarded([&] { filterInvestmentKey(key); }); });
    filter(ui_->ET_Invest1, &MainWindow::filterStakeKey, 0);
    filter(ui_->ET_Invest2, &MainWindow::filterStakeKey, 1);
    filter(ui_->ET_Comm1, &MainWindow::filterCommissionKey, 0);
    filter(ui_->ET_Comm2, &MainWindow::filterCommissionKey, 1);

    wireFigureFields();

    for (FilterEdit* field : findChildren<FilterEdit*>())
        connect(field, &FilterEdit::clicked, this, [this, field] { guarded([&] { selectAllOnClick(field); }); });

    on(ui_->Label3, &ClickLabel::clicked, &MainWindow::splitInvestmentAgain);
    on(ui_->Label4, &ClickLabel::clicked, &MainWindow::clearOdds);
    on(ui_->Label5, &ClickLabel::clicked, &MainWindow::clearDescriptions);
    // A check box toggles first and then runs its click handler, by hand
    // or by code, and only when its state changes.
    on(ui_->ChkBx_Comm1, &QCheckBox::toggled, &MainWindow::commission1Toggled);
    on(ui_->ChkBX_Comm2, &QCheckBox::toggled, &MainWindow::commission2Toggled);
    on(ui_->RGroupRounding, &RadioGroup::itemClicked, &MainWindow::roundingStepChosen);
    on(ui_->SpdBtn_TruncateBets, &QToolButton::clicked, &MainWindow::truncateStakes);
    onLeg(ui_->SpdBtn_Optimise1, &QToolButton::clicked, &MainWindow::optimiseStake, 0);
    onLeg(ui_->SpdBtn_Optimse2, &QToolButton::clicked, &MainWindow::optimiseStake, 1);
    onLeg(ui_->SpdBtn_Maximise1, &QToolButton::clicked, &MainWindow::maximiseStake, 0);
    onLeg(ui_->SpdBtn_Maximise2, &QToolButton::clicked, &MainWindow::maximiseStake, 1);
    on(ui_->BtBtn_FindBestVal, &QPushButton::clicked, &MainWindow::findBestWholeStakes);
    on(ui_->BtBtn_SaveLog, &QPushButton::clicked, &MainWindow::saveTrade);
    on(ui_->SpdBtn_Help, &QToolButton::clicked, &MainWindow::showAbout);
    on(ui_->SpdBtn_SaveCommentintoLogfile, &QToolButton::clicked, &MainWindow::saveComment);
}

void MainWindow::startUp()
{
    // Figures never depend on the locale: calc/ reads and writes them with
    // "." and no thousands separators whatever the regional settings.
    state_.commClickGuard = false;
    state_.roundingStep = 1;
    state_.tradeLogPath = files_.tradeLog;
    state_.versionText = versionText();
    setWindowTitle(QStringLiteral("Brelkin "));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        fitToScreen(screen->availableGeometry());
    loadSettings();
    show();
    addSystemMenuItems();
    catchUpWithTradeLog();
}

void MainWindow::shutDown()
{
    guarded([this] { saveSettings(); });
    desktop_.removeTrayIcon();
}

void MainWindow::clearOdds()
{
    ui_->ET_Input1->setText(QString());
    ui_->ET_Input2->setText(QString());
    ui_->ET_Input3->setText(QString());
}

void MainWindow::clearDescriptions()
{
    ui_->ET_Text1->setText(QString());
    ui_->ET_Text2->setText(QString());
    ui_->ET_Text3->setText(QString());
}

void MainWindow::selectAllOnClick(QLineEdit* sender) { sender->selectAll(); }

namespace {
// Colours the enabled look only: a disabled control keeps the standard
// disabled colours, so it never looks as if it took input.
void setEnabledColor(QWidget* widget, QPalette::ColorRole role, const std::optional<QColor>& color)
{
    const QPalette standard = QApplication::palette(widget);
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, color.value_or(standard.color(group, role)));
    palette.setColor(QPalette::Disabled, role, standard.color(QPalette::Disabled, role));
    widget->setPalette(palette);
}
} // namespace

void setLossColor(QLabel* panel, bool loss)
{
    setEnabledColor(panel, QPalette::WindowText, loss ? std::optional<QColor>(QColor(255, 0, 0)) : std::nullopt);
}

void setCommissionBackground(QLineEdit* field, bool commission)
{
    setEnabledColor(field, QPalette::Base, commission ? std::optional<QColor>(QColor(255, 255, 0)) : std::nullopt);
}
