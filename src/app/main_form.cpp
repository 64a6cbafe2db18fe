/*
 * Builds the calculator window, connects its widgets to their handlers and carries out program
 * start and end. The constructor sets up the generated widgets, fonts, frame and pictures, then
 * wires the events and ends in FormCreate, which fills state_ and loads the settings. From then on
 * control arrives through the connections made in wireEvents, each passing through guarded(). Key
 * filters run on single keys and may change them, while change handlers react to the text of a
 * field, whether typed or written by code.
 */
#include "main_form.h"
#include "ui_main_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app_look.h"
#include "filter_edit.h"
#include "program_files.h"

// The desktop is kept by reference and used until FormDestroy and by every guarded handler, so it
// must outlive the window.
TMainForm::TMainForm(Desktop& desktop, const QString& programFolder, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TMainForm>()), desktop_(desktop), programFolder_(programFolder)
{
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
    // Wiring comes before FormCreate, so field changes made while the settings load already reach
    // their handlers.
    wireEvents();
    FormCreate();
}

// Defined here because unique_ptr needs the complete Ui::TMainForm to delete it. Saving the
// settings is not part of destruction; FormDestroy does that.
TMainForm::~TMainForm() = default;

// Fonts are chosen by the "fontRole" property set on a widget; widgets without one keep the font
// they have. A label's size is adjusted only after its font is set, since a size taken earlier
// would fit the old font.
void TMainForm::applyFonts()
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        const QString role = widget->property("fontRole").toString();
        if (!role.isEmpty())
            widget->setFont(brelkinFont(role));
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // An explicit 0 replaces Qt's automatic indent, which would shift the text of a framed
            // label.
            label->setIndent(0);
            if (label->property("autoSize").toBool())
                label->adjustSize();
        }
    }
}

void TMainForm::wireEvents()
{
    // Every handler runs through guarded(): an error ends that handler and
    // shows the error box; whoever raised the event carries on.
    auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    auto filter = [this](FilterEdit* field, void (TMainForm::*handler)(QChar&)) {
        // The key goes through by reference: a filter rejects it by setting it to a null QChar.
        field->setKeyFilter([this, handler](QChar& key) { guarded([&] { (this->*handler)(key); }); });
    };

    on(ui_->ET_Input1, &QLineEdit::textChanged, &TMainForm::ET_Input1Change);
    on(ui_->ET_Input2, &QLineEdit::textChanged, &TMainForm::ET_Input2Change);
    on(ui_->ET_Input3, &QLineEdit::textChanged, &TMainForm::ET_Input3Change);
    // The investment amount shares the handler of the first odds line and has none of its own.
    on(ui_->ET_InvestAmount, &QLineEdit::textChanged, &TMainForm::ET_Input1Change);
    on(ui_->ET_Invest1, &QLineEdit::textChanged, &TMainForm::ET_InvestChange);
    on(ui_->ET_Invest2, &QLineEdit::textChanged, &TMainForm::ET_InvestChange);
    on(ui_->ET_Comm1, &QLineEdit::textChanged, &TMainForm::ET_CommissionChange);
    on(ui_->ET_Comm2, &QLineEdit::textChanged, &TMainForm::ET_CommissionChange);

    // The stake and commission filters also set state_.UserTyping, which their change handlers
    // test. Such a field needs both hooks, or typing in it would recalculate nothing.
    filter(ui_->ET_Input1, &TMainForm::ET_Input1KeyPress);
    filter(ui_->ET_Input2, &TMainForm::ET_Input2KeyPress);
    filter(ui_->ET_Input3, &TMainForm::ET_Input3KeyPress);
    filter(ui_->ET_InvestAmount, &TMainForm::ET_InvestAmountKeyPress);
    filter(ui_->ET_Invest1, &TMainForm::ET_Invest1KeyPress);
    filter(ui_->ET_Invest2, &TMainForm::ET_Invest2KeyPress);
    filter(ui_->ET_Comm1, &TMainForm::ET_Comm1KeyPress);
    filter(ui_->ET_Comm2, &TMainForm::ET_Comm2KeyPress);

    // Found by type, so a FilterEdit added to the form gets the click behaviour without a line
    // here.
    for (FilterEdit* field : findChildren<FilterEdit*>())
        connect(field, &FilterEdit::clicked, this, [this, field] { guarded([&] { ET_TextXXClick(field); }); });

    on(ui_->Label3, &ClickLabel::clicked, &TMainForm::Label3Click);
    on(ui_->Label4, &ClickLabel::clicked, &TMainForm::Label4Click);
    on(ui_->Label5, &ClickLabel::clicked, &TMainForm::Label5Click);
    // A check box toggles first and then runs its click handler, by hand
    // or by code, and only when its state changes.
    on(ui_->ChkBx_Comm1, &QCheckBox::toggled, &TMainForm::ChkBx_Comm1Click);
    on(ui_->ChkBX_Comm2, &QCheckBox::toggled, &TMainForm::ChkBX_Comm2Click);
    on(ui_->RGroupRounding, &RadioGroup::itemClicked, &TMainForm::RGroupRoundingClick);
    on(ui_->SpdBtn_TruncateBets, &QToolButton::clicked, &TMainForm::SpdBtn_TruncateBetsClick);
    on(ui_->SpdBtn_Optimise1, &QToolButton::clicked, &TMainForm::SpdBtn_Optimise1Click);
    on(ui_->SpdBtn_Optimse2, &QToolButton::clicked, &TMainForm::SpdBtn_Optimse2Click);
    on(ui_->SpdBtn_Maximise1, &QToolButton::clicked, &TMainForm::SpdBtn_Maximise1Click);
    on(ui_->SpdBtn_Maximise2, &QToolButton::clicked, &TMainForm::SpdBtn_Maximise2Click);
    on(ui_->BtBtn_FindBestVal, &QPushButton::clicked, &TMainForm::BtBtn_FindBestValClick);
    on(ui_->BtBtn_SaveLog, &QPushButton::clicked, &TMainForm::BtBtn_SaveLogClick);
    on(ui_->SpdBtn_Help, &QToolButton::clicked, &TMainForm::SpdBtn_HelpClick);
    on(ui_->SpdBtn_SaveCommentintoLogfile, &QToolButton::clicked, &TMainForm::SpdBtn_SaveCommentintoLogfileClick);
}

void TMainForm::FormCreate()
{
    // Figures never depend on the locale: calc/ reads and writes them with
    // "." and no thousands separators whatever the regional settings.
    state_.CommClickGuard = false;
    // Defaults are set before LoadSettings, so they cannot overwrite what it loads.
    state_.RoundingStep = 1;
    state_.TradeLogPath = storage::tradeLogFilePath(programFolder_);
    state_.VersionText = GetVersionText();
    setWindowTitle(QStringLiteral("Brelkin "));
    LoadSettings();
    show();
    addSystemMenuItems();
}

// Saving has its own guard: if it throws, the error box is shown and the tray icon is still
// removed.
void TMainForm::FormDestroy()
{
    guarded([this] { SaveSettings(); });
    desktop_.removeTrayIcon();
}

// Each write that changes a text runs that line's change handler at once, so the first handler
// runs while the other two fields still hold their old odds.
void TMainForm::Label4Click()
{
    ui_->ET_Input1->setText(QString());
    ui_->ET_Input2->setText(QString());
    ui_->ET_Input3->setText(QString());
}

// wireEvents connects no change handler to these three fields, so clearing them recalculates
// nothing.
void TMainForm::Label5Click()
{
    ui_->ET_Text1->setText(QString());
    ui_->ET_Text2->setText(QString());
    ui_->ET_Text3->setText(QString());
}

void TMainForm::ET_TextXXClick(QLineEdit* sender) { sender->selectAll(); }

// Only the text colour of the panel's palette changes. The normal colour is read from the
// application's default palette, so calling with false undoes an earlier red.
void setLossColor(QLabel* panel, bool loss)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::WindowText, loss ? QColor(255, 0, 0) : QPalette().color(QPalette::WindowText));
    panel->setPalette(palette);
}

// Yellow marks the stake that carries commission; false brings back the default field background.
void setCommissionBackground(QLineEdit* field, bool commission)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, commission ? QColor(255, 255, 0) : QPalette().color(QPalette::Base));
    field->setPalette(palette);
}
