/*
 * Lets the user list, add, edit and delete stored accounts in a window of its own. The id in
 * chosenId_ ties the table, the fields and the store together: 0 means the fields describe a new
 * account, anything else names the one being edited. Picking a row copies it from shown_ into the
 * fields; saving turns the fields back into an Account, writes it through a store obtained for
 * that one operation, then reads the list again. A successful save or delete also emits
 * accountsChanged. Problems end up as text in the message line.
 */
#include "window_placement.h"
#include "account_dialog.h"
#include "ui_account_dialog.h"

#include <QHeaderView>
#include <QScreen>
#include <QShortcut>

#include "settlement.h"

using storage::Account;

namespace {

// The order must match the cells array in reload(), which fills the columns by position.
enum Column { kName, kKind, kCurrency, kCommission, kModel };

QString kindText(storage::AccountKind kind)
{
    return kind == storage::AccountKind::Exchange ? QStringLiteral("exchange") : QStringLiteral("bookmaker");
}

QString modelText(storage::CommissionModel model)
{
    switch (model) {
    case storage::CommissionModel::EachBet:
        return QStringLiteral("each bet");
    case storage::CommissionModel::NetMarket:
        return QStringLiteral("net market");
    case storage::CommissionModel::None:
        // Leaves the switch for the shared return, which also serves a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("none");
}

// The rate the account charges, its discount taken off: "1.9%".
QString commissionText(const Account& account)
{
    // The cell stays empty here even if the account still holds a commission figure.
    if (account.commissionModel == storage::CommissionModel::None)
        return QString();
    return storage::effectiveCommission(account) + QLatin1Char('%');
}

} // namespace

AccountDialog::AccountDialog(Desktop& desktop, std::function<storage::TradeStore*(QString*)> store, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::AccountDialog>()), desktop_(desktop), store_(std::move(store))
{
    ui_->setupUi(this);
    QHeaderView* header = ui_->AC_List->horizontalHeader();
    header->setSectionResizeMode(kName, QHeaderView::Stretch);
    for (const int column : {kKind, kCurrency, kCommission})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // A stretched last section would override the resize mode set for kModel and take width from
    // the name column.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(kModel, QHeaderView::ResizeToContents);
    ui_->AC_List->setMinimumHeight(ui_->AC_List->verticalHeader()->defaultSectionSize() * 6);

    // Clearing the selection also lands here with an empty list; chosenId_ and the fields then
    // stay as they are.
    connect(ui_->AC_List, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> picked = ui_->AC_List->selectedItems();
        if (!picked.isEmpty())
            choose(picked.front()->row());
    });
    connect(ui_->AC_New, &QPushButton::clicked, this, &AccountDialog::startNew);
    connect(ui_->AC_Save, &QPushButton::clicked, this, &AccountDialog::save);
    connect(ui_->AC_Delete, &QPushButton::clicked, this, &AccountDialog::remove);
    connect(ui_->AC_CommissionModel, &QComboBox::currentIndexChanged, this, &AccountDialog::enableRates);
    connect(ui_->AC_TaxOn, &QComboBox::currentIndexChanged, this, &AccountDialog::enableRates);
    // Enter in any field keeps the account, as Save does.
    for (QLineEdit* field : {ui_->AC_Name, ui_->AC_Currency, ui_->AC_Commission, ui_->AC_Discount, ui_->AC_Tax, ui_->AC_Step,
             ui_->AC_MinStake, ui_->AC_MaxStake})
        connect(field, &QLineEdit::returnPressed, this, &AccountDialog::save);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Runs after the connections and sets up the fields without touching the store; the list is
    // first read when the window is shown.
    startNew();
}

// Defined here because unique_ptr can destroy Ui::AccountDialog only where that type is complete.
AccountDialog::~AccountDialog() = default;

void AccountDialog::showAndRaise()
{
    if (isMinimized())
        showNormal();
    // Must be read before show(). A window already on screen is just raised, since reload() would
    // write stored values over unsaved edits to the chosen account.
    const bool opening = !isVisible();
    if (opening && !placed_) {
        // In the middle of the main window's screen, wholly on it.
        placed_ = true;
        // Applies the style first, so that sizeHint() measures with the final fonts and margins. A
        // hint of 480 by 400 then becomes 560 by 400, as the 0 leaves the height alone.
        ensurePolished();
        placeInMiddleOfOwnersScreen(this, sizeHint().expandedTo(QSize(560, 0)));
    }
    show();
    if (opening)
        reload();
    raise();
    activateWindow();
}

// Gives nullopt once the reason is already in the message line, so callers simply return.
std::optional<storage::AccountStore> AccountDialog::accounts()
{
    QString error;
    storage::TradeStore* store = store_(&error);
    if (!store) {
        say(error, true);
        return std::nullopt;
    }
    return std::optional<storage::AccountStore>(std::in_place, *store);
}

// Reads into a local list first: on failure the table and shown_ both keep their previous contents
// and still agree row for row.
void AccountDialog::reload()
{
    std::optional<storage::AccountStore> store = accounts();
    if (!store)
        return;
    QString error;
    QList<Account> list = store->accounts(&error);
    if (!error.isEmpty()) {
        say(error, true);
        return;
    }
    shown_ = std::move(list);
    // Without this, selectRow() below would run choose(), which wipes the message line.
    const QSignalBlocker quiet(ui_->AC_List);
    ui_->AC_List->clearContents();
    ui_->AC_List->setRowCount(static_cast<int>(shown_.size()));
    int chosenRow = -1;
    for (int row = 0; row < shown_.size(); ++row) {
        const Account& a = shown_[row];
        const QString cells[] = {a.name, kindText(a.kind), a.currency, commissionText(a), modelText(a.commissionModel)};
        for (int column = 0; column < 5; ++column)
            ui_->AC_List->setItem(row, column, new QTableWidgetItem(cells[column]));
        if (a.id == chosenId_)
            chosenRow = row;
    }
    // The account is found again by id, because its row may have changed. With chosenId_ at 0
    // neither branch runs, and a half-typed new account survives the reload.
    if (chosenRow >= 0) {
        ui_->AC_List->selectRow(chosenRow);
        showAccount(shown_[chosenRow]);
    } else if (chosenId_ != 0) {
        // Deleted elsewhere: what the fields hold becomes a new account.
        chosenId_ = 0;
        ui_->AC_Delete->setEnabled(false);
    }
}

void AccountDialog::startNew()
{
    chosenId_ = 0;
    {
        const QSignalBlocker quiet(ui_->AC_List);
        ui_->AC_List->clearSelection();
    }
    // Apart from the name, the fields start from the default values of Account.
    Account fresh;
    fresh.name.clear();
    showAccount(fresh);
    ui_->AC_Delete->setEnabled(false);
    say(QString(), false);
    if (isVisible())
        ui_->AC_Name->setFocus(Qt::OtherFocusReason);
}

void AccountDialog::choose(int row)
{
    if (row < 0 || row >= shown_.size())
        return;
    chosenId_ = shown_[row].id;
    showAccount(shown_[row]);
    ui_->AC_Delete->setEnabled(true);
    say(QString(), false);
}

void AccountDialog::showAccount(const Account& a)
{
    ui_->AC_Name->setText(a.name);
    // Enumerators double as combo indexes here and in fieldsAccount(), so the combo items must
    // keep the order of the enumerations.
    ui_->AC_Kind->setCurrentIndex(static_cast<int>(a.kind));
    ui_->AC_Currency->setText(a.currency);
    ui_->AC_CommissionModel->setCurrentIndex(static_cast<int>(a.commissionModel));
    ui_->AC_Commission->setText(a.commission);
    ui_->AC_Discount->setText(a.discount);
    ui_->AC_TaxOn->setCurrentIndex(static_cast<int>(a.taxOn));
    ui_->AC_Tax->setText(a.tax);
    ui_->AC_Rounding->setCurrentIndex(static_cast<int>(a.rounding));
    ui_->AC_Step->setText(storage::centsText(a.stepCents));
    ui_->AC_MinStake->setText(storage::centsText(a.minStakeCents));
    ui_->AC_MaxStake->setText(a.maxStakeCents ? storage::centsText(*a.maxStakeCents) : QString());
    // Called directly because setting a combo to the index it already has emits no signal, as can
    // happen on the first call from the constructor.
    enableRates();
}

// Index 0 disables the matching rate fields but keeps their text, which fieldsAccount() still
// reads and checks.
void AccountDialog::enableRates()
{
    const bool commission = ui_->AC_CommissionModel->currentIndex() > 0;
    ui_->AC_Commission->setEnabled(commission);
    ui_->AC_Discount->setEnabled(commission);
    ui_->AC_Tax->setEnabled(ui_->AC_TaxOn->currentIndex() > 0);
}

// Stops at the first field that fails and leaves its explanation in problem, which must not be
// null. The id copied from chosenId_ later decides between adding and updating.
std::optional<Account> AccountDialog::fieldsAccount(QString* problem) const
{
    Account a;
    a.id = chosenId_;
    a.name = ui_->AC_Name->text().trimmed();
    if (QString why = storage::accountNameProblem(a.name); !why.isEmpty()) {
        *problem = why;
        return std::nullopt;
    }
    a.kind = static_cast<storage::AccountKind>(ui_->AC_Kind->currentIndex());
    const std::optional<QString> code = storage::currencyCode(ui_->AC_Currency->text());
    if (!code) {
        *problem = QStringLiteral("\"%1\" is no ISO 4217 currency code (such as USD, EUR or GBP).").arg(ui_->AC_Currency->text().trimmed());
        return std::nullopt;
    }
    a.currency = *code;
    a.commissionModel = static_cast<storage::CommissionModel>(ui_->AC_CommissionModel->currentIndex());
    a.taxOn = static_cast<storage::TaxOn>(ui_->AC_TaxOn->currentIndex());
    a.rounding = static_cast<storage::PayoutRounding>(ui_->AC_Rounding->currentIndex());
    // Passes 100 as the limit, itself allowed for the discount but not for the commission or the
    // tax.
    const auto percent = [problem](const QLineEdit* field, bool maxIncluded, const QString& what, QString* into) {
        const std::optional<QString> read = storage::percentText(field->text(), 100, maxIncluded, what, problem);
        if (read)
            *into = *read;
        return read.has_value();
    };
    if (!percent(ui_->AC_Commission, false, QStringLiteral("The commission"), &a.commission)
        || !percent(ui_->AC_Discount, true, QStringLiteral("The discount"), &a.discount)
        || !percent(ui_->AC_Tax, false, QStringLiteral("The tax"), &a.tax))
        return std::nullopt;
    const std::optional<qint64> step = storage::moneyCents(ui_->AC_Step->text(), QStringLiteral("The stake step"), problem);
    // Read only once the step is good, so a second failure can't replace the first message. An
    // empty minimum counts as 0.
    const std::optional<qint64> least
        = step ? storage::moneyCents(ui_->AC_MinStake->text().trimmed().isEmpty() ? QStringLiteral("0") : ui_->AC_MinStake->text(),
                     QStringLiteral("The minimum stake"), problem)
               : std::nullopt;
    if (!step || !least)
        return std::nullopt;
    a.stepCents = *step;
    a.minStakeCents = *least;
    // An empty field leaves maxStakeCents unset, which showAccount() turns back into an empty
    // field.
    if (!ui_->AC_MaxStake->text().trimmed().isEmpty()) {
        const std::optional<qint64> most = storage::moneyCents(ui_->AC_MaxStake->text(), QStringLiteral("The maximum stake"), problem);
        if (!most)
            return std::nullopt;
        a.maxStakeCents = *most;
    }
    if (QString why = storage::accountProblem(a); !why.isEmpty()) {
        *problem = why;
        return std::nullopt;
    }
    return a;
}

void AccountDialog::save()
{
    QString problem;
    std::optional<Account> account = fieldsAccount(&problem);
    if (!account) {
        say(problem, true);
        return;
    }
    std::optional<storage::AccountStore> store = accounts();
    if (!store)
        return;
    QString error;
    // Noted before the store call, because account->id is read afterwards as the id to select.
    const bool added = account->id == 0;
    if (added ? !store->add(*account, &error) : !store->update(*account, &error)) {
        say(error, true);
        return;
    }
    // Has to precede reload(), which selects the row and refills the fields by this id.
    chosenId_ = account->id;
    reload();
    Q_EMIT accountsChanged();
    ui_->AC_Delete->setEnabled(true);
    say((added ? QStringLiteral("Added %1.") : QStringLiteral("Saved %1.")).arg(account->name), false);
}

void AccountDialog::remove()
{
    if (chosenId_ == 0) {
        say(QStringLiteral("Choose the account to delete in the list."), true);
        return;
    }
    std::optional<storage::AccountStore> store = accounts();
    if (!store)
        return;
    QString error;
    const std::optional<Account> account = store->account(chosenId_, &error);
    if (!account) {
        say(error, true);
        // If the account is gone from the list too, this turns the fields into a new account and
        // disables Delete.
        reload();
        return;
    }
    const std::optional<storage::AccountUse> use = store->use(chosenId_, &error);
    // An account in use is refused before any question.
    if (use && use->any()) {
        // Relies on the store refusing an account in use: its error is the text shown, and the
        // result is not looked at.
        store->remove(chosenId_, &error);
        say(error, true);
        return;
    }
    // When the use can't be determined, nothing is deleted and no question is asked.
    if (!use) {
        say(error, true);
        return;
    }
    if (!desktop_.askQuestion(QStringLiteral("Delete the account %1?").arg(account->name)))
        return;
    if (!store->remove(chosenId_, &error)) {
        say(error, true);
        return;
    }
    // Resets chosenId_ before the reload, so the deleted id isn't searched for. It also clears the
    // message line, so the confirmation has to come after it.
    startNew();
    reload();
    Q_EMIT accountsChanged();
    say(QStringLiteral("Deleted %1.").arg(account->name), false);
}

void AccountDialog::say(const QString& text, bool problem)
{
    ui_->AC_Message->setText(problem ? problemSentence(text) : text);
    // An empty style sheet takes the red of an earlier problem away again.
    ui_->AC_Message->setStyleSheet(problem ? QStringLiteral("color: #b00000") : QString());
}
