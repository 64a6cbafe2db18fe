// The rows' bookmakers: each row's account, chosen or typed on its
// drop-down, fills the row's currency, rate, commission, step, limits and
// Near; the cells stay the row's own for a one-off change, and a changed
// cell's hint says what the account has.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScopedValueRollback>

#include "desktop.h"
#include "market/field_text.h"
#include "multiway_edit.h"
#include "multiway_texts.h"
#include "settlement.h"
#include "trade_blocks.h"
#include "trade_store.h"

namespace {

// An amount as the row's cells take one: "5", "2.50".
QString amountText(qint64 cents)
{
    const QString text = storage::centsText(cents);
    return text.endsWith(QLatin1String(".00")) ? text.chopped(3) : text;
}

// Two texts of a cell that mean the same: the same number, or the same
// text ignoring case and blanks around it.
bool sameCell(const QString& cell, const QString& account)
{
    // If either side reads as a number, both must give the same plain decimal, so a number does
    // not match an empty cell. Only when neither does are they compared as text, which makes "usd"
    // equal "USD" and two empty cells equal.
    const QString a = storage::plainDecimal(MultiwayEdit::bareAmount(cell));
    const QString b = storage::plainDecimal(account);
    if (!a.isEmpty() || !b.isEmpty())
        return a == b;
    return cell.trimmed().compare(account.trimmed(), Qt::CaseInsensitive) == 0;
}

// Names the widget property that holds a cell's own tool tip, so updateAccountHints() can rebuild
// the hint from it instead of adding to the previous hint.
const char* const kPlainHint = "plainHint";

// The drop-down shows name, with its account chosen in the list where the
// list has it.
void showName(QComboBox* box, const QString& name)
{
    // findText() gives -1 for a name not in the list, which deselects. The edit text is set
    // afterwards because changing the index overwrites it.
    box->setCurrentIndex(name.isEmpty() ? -1 : box->findText(name, Qt::MatchFixedString));
    box->setEditText(name);
}

} // namespace

// Reads into locals and replaces accounts_ and rates_ only after both reads succeed, so a failure
// leaves the earlier pair in place.
bool MultiwayWindow::readAccounts(QString* error)
{
    storage::TradeStore* store = accountSource_ ? accountSource_(error) : nullptr;
    if (!store) {
        if (error && error->isEmpty())
            *error = QStringLiteral("no trade database is open");
        return false;
    }
    storage::AccountStore accounts(*store);
    QList<storage::Account> read = accounts.accounts(error);
    // A failed read shows only in the text of error, so callers should pass a string that starts
    // out empty.
    if (error && !error->isEmpty())
        return false;
    QList<storage::CurrencyRate> rates = accounts.rates(error);
    if (error && !error->isEmpty())
        return false;
    accounts_ = std::move(read);
    rates_ = std::move(rates);
    return true;
}

// Brings the drop-down lists up to date with the stored accounts while keeping each row's text and
// caret. It copies whatever the box shows, so a caller that wants another name displayed has to
// set it afterwards.
void MultiwayWindow::fillBookmakerLists()
{
    QString error;
    if (!readAccounts(&error))
        return; // the names typed stay; entering one says why
    QStringList names;
    for (const storage::Account& account : accounts_)
        names << account.name;
    // Refilling a box changes its index and text. While this flag is set, bookmakerEntered()
    // returns at once, so a refill is not taken for a name entered by the user. The rollback
    // restores the former value, so the flag stays set when bookmakerEntered() itself is the
    // caller.
    QScopedValueRollback entering(enteringBookmaker_, true);
    for (Row& row : rows_) {
        QComboBox* box = row.bookmaker;
        QStringList shown;
        for (int k = 0; k < box->count(); ++k)
            shown << box->itemText(k);
        // A list that already matches is left alone, which spares the box a needless clear and
        // refill.
        if (shown == names)
            continue;
        const QString text = box->currentText();
        // Text and caret are read before clear(), which would lose them.
        const int caret = box->lineEdit()->cursorPosition();
        box->clear();
        box->addItems(names);
        showName(box, text);
        box->lineEdit()->setCursorPosition(caret);
    }
}

// An event may come from the drop-down or from the line edit inside it, so both lead to the row.
// Null and unrelated objects give -1.
int MultiwayWindow::bookmakerRow(const QObject* object) const
{
    if (!object)
        return -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (object == rows_[i].bookmaker || object == rows_[i].bookmaker->lineEdit())
            return static_cast<int>(i);
    return -1;
}

// Translates an account into the texts its row would show. An empty text means the account sets
// nothing there. Filling, hints and the comparison in accountsChanged() all use it, so they agree
// on what counts as the account's value.
MultiwayWindow::AccountCells MultiwayWindow::accountCells(const storage::Account& account) const
{
    AccountCells cells;
    cells.currency = account.currency;
    // The rate typed for the currency; none for the base currency itself.
    if (!calc::sameCurrency(ss(account.currency), ss(ui_->MW_BaseCurrency->text().trimmed())))
        for (const storage::CurrencyRate& rate : rates_)
            if (rate.currency.compare(account.currency, Qt::CaseInsensitive) == 0)
                cells.rate = rate.rate;
    if (account.commissionModel != storage::CommissionModel::None) {
        const QString rate = storage::effectiveCommission(account);
        // A commission of "0" leaves the cell empty, the same as an account with no commission
        // model.
        if (rate != QLatin1String("0"))
            cells.commission = rate;
    }
    // A step of a cent is any amount: the window's own step applies.
    if (account.stepCents > 1)
        cells.step = amountText(account.stepCents);
    if (account.minStakeCents > 0)
        cells.min = amountText(account.minStakeCents);
    // The maximum is optional, so a limit of 0 still counts as a limit, whereas a minimum of 0
    // means there is none.
    if (account.maxStakeCents)
        cells.max = amountText(*account.maxStakeCents);
    cells.nearest = account.rounding == storage::PayoutRounding::Nearest;
    return cells;
}

// Overwrites the cells even where the account has nothing to offer, so one-off changes are lost.
// The hints come last because they compare the new cells with the account just stored in the row.
void MultiwayWindow::fillFromAccount(Row& row, const storage::Account& account)
{
    const AccountCells cells = accountCells(account);
    row.currency->setText(cells.currency);
    row.rate->setText(cells.rate);
    row.comm->setText(cells.commission);
    row.step->setText(cells.step);
    row.min->setText(cells.min);
    row.max->setText(cells.max);
    row.nearest->setChecked(cells.nearest);
    row.account = account;
    row.bookmakerName = account.name;
    updateAccountHints(row);
}

// Can be called any number of times, since a hint is always built from the plain tool tip. For a
// row without an account it puts the plain tool tips back.
void MultiwayWindow::updateAccountHints(Row& row)
{
    const std::optional<AccountCells> cells = row.account ? std::optional(accountCells(*row.account)) : std::nullopt;
    auto hint = [&](QWidget* cell, bool changed, const QString& value) {
        // The first call saves the tool tip before anything is added to it.
        if (!cell->property(kPlainHint).isValid())
            cell->setProperty(kPlainHint, cell->toolTip());
        const QString plain = cell->property(kPlainHint).toString();
        // With "EUR" in the cell and "GBP" in the account, the tool tip ends in " (account: GBP)".
        cell->setToolTip(cells && changed ? plain + QStringLiteral(" (account: ") + value + QLatin1Char(')') : plain);
    };
    const QString none = QStringLiteral("none");
    const auto orNone = [&](const QString& text) { return text.isEmpty() ? none : text; };
    // Without an account these are empty cells, which let the comparisons below run; hint()
    // ignores their result because it tests cells first.
    const AccountCells a = cells.value_or(AccountCells{});
    hint(row.currency, !sameCell(row.currency->text(), a.currency), orNone(a.currency));
    hint(row.rate, !sameCell(row.rate->text(), a.rate), a.rate.isEmpty() ? QStringLiteral("no rate kept") : a.rate);
    hint(row.comm, !sameCell(row.comm->text(), a.commission), a.commission.isEmpty() ? none : a.commission + QLatin1Char('%'));
    hint(row.step, !sameCell(row.step->text(), a.step), a.step.isEmpty() ? QStringLiteral("the window's step") : a.step);
    hint(row.min, !sameCell(row.min->text(), a.min), orNone(a.min));
    hint(row.max, !sameCell(row.max->text(), a.max), a.max.isEmpty() ? QStringLiteral("no limit") : a.max);
    hint(row.nearest, row.nearest->isChecked() != a.nearest,
        a.nearest ? QStringLiteral("to the nearest cent") : QStringLiteral("down"));
}

// Handles the name in a row's drop-down in this order: unchanged, emptied, accounts unreadable,
// unknown, known. The row's cells are overwritten only at the end, once an account has been found
// or made; the earlier exits leave them as they are.
void MultiwayWindow::bookmakerEntered(int index)
{
    // The flag stops a nested call, since the changes made to the box below could otherwise lead
    // back here.
    if (enteringBookmaker_ || index < 0 || index >= rowCount_)
        return;
    QScopedValueRollback entering(enteringBookmaker_, true);
    Row& row = rows_[static_cast<size_t>(index)];
    const QString typed = row.bookmaker->currentText().trimmed();
    const QString n = QString::number(index + 1);
    const auto keepName = [&row] { showName(row.bookmaker, row.bookmakerName); };
    // The same account again, in any case, changes nothing: the cells keep
    // their one-off changes. A name kept while the store could not be
    // read is looked up.
    if ((row.account || typed.isEmpty()) && storage::accountNameKey(typed) == storage::accountNameKey(row.bookmakerName)) {
        // Shows the kept spelling again, as the typed one may differ in case.
        keepName();
        return;
    }
    if (typed.isEmpty()) {
        // The cells keep what they hold, as the row's own.
        row.bookmakerName.clear();
        row.account.reset();
        updateAccountHints(row);
        marketEdited();
        return;
    }
    QString error;
    if (!readAccounts(&error)) {
        // The name is the row's all the same; its cells stay as they are.
        row.bookmakerName = typed;
        row.account.reset();
        keepName();
        updateAccountHints(row);
        marketEdited();
        note_ = QStringLiteral("The accounts cannot be read (") + error + QStringLiteral("), so row ") + n
            + QStringLiteral(" keeps its own currency, commission and limits.");
        noteIsProblem_ = true;
        recompute(true);
        return;
    }
    std::optional<storage::Account> found;
    for (const storage::Account& account : accounts_)
        if (storage::accountNameKey(account.name) == storage::accountNameKey(typed))
            found = account;
    if (!found) {
        // The name is checked only when no account has it. A refused name gives way to the row's
        // former one, and the row keeps its account.
        if (const QString problem = storage::accountNameProblem(typed); !problem.isEmpty()) {
            keepName();
            note_ = QStringLiteral("Row ") + n + QStringLiteral(" bookmaker: ") + problem;
            noteIsProblem_ = true;
            recompute(false);
            return;
        }
        storage::Account account;
        account.name = typed;
        // The new account takes the window's base currency, or USD when that field holds no usable
        // code.
        account.currency = storage::currencyCode(ui_->MW_BaseCurrency->text()).value_or(QStringLiteral("USD"));
        if (!desktop_.askQuestion(QStringLiteral("There is no account \"") + typed
                + QStringLiteral("\". Make it, a bookmaker in ") + account.currency
                + QStringLiteral(" with no commission and no limits?"))) {
            // Declining leaves the row as it was before the name was typed.
            keepName();
            return;
        }
        // The store is asked for again here, not carried over from before the question.
        storage::TradeStore* store = accountSource_(&error);
        if (!store || !storage::AccountStore(*store).add(account, &error)) {
            keepName();
            note_ = QStringLiteral("The account \"") + typed + QStringLiteral("\" cannot be made: ") + error;
            noteIsProblem_ = true;
            recompute(false);
            return;
        }
        found = account;
        readAccounts(&error);
        Q_EMIT accountAdded();
    }
    fillFromAccount(row, *found);
    fillBookmakerLists();
    // Has to follow the refill, which puts the typed text back. This shows the account's own
    // spelling, stored by fillFromAccount().
    keepName();
    marketEdited();
}

// Links rows that carry a saved name to the accounts of that name. The cells are not refilled:
// they keep their saved values, and the hints show where these differ from the account. A name
// without an account stays on its row unlinked.
void MultiwayWindow::findSavedAccounts()
{
    bool any = false;
    for (int i = 0; i < rowCount_; ++i)
        any = any || !rows_[static_cast<size_t>(i)].bookmakerName.isEmpty();
    QString error;
    // While the store cannot be read the rows keep the cells saved.
    if (!any || !readAccounts(&error))
        return;
    for (Row& row : rows_) {
        row.account.reset();
        for (const storage::Account& account : accounts_)
            if (!row.bookmakerName.isEmpty()
                && storage::accountNameKey(account.name) == storage::accountNameKey(row.bookmakerName))
                row.account = account;
        if (row.account)
            row.bookmakerName = row.account->name;
        updateAccountHints(row);
    }
    fillBookmakerLists();
    // The refill preserved the old box texts, so the names, perhaps respelled from the accounts,
    // are shown only now.
    for (Row& row : rows_)
        showName(row.bookmaker, row.bookmakerName);
}

// Carries edits made to the accounts over to the rows that use them. Nothing is read when no row
// has an account and no list has been filled.
void MultiwayWindow::accountsChanged()
{
    const bool any = std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.account.has_value(); });
    const bool listed = std::any_of(rows_.begin(), rows_.end(), [](const Row& row) { return row.bookmaker->count() > 0; });
    QString error;
    if ((!any && !listed) || !readAccounts(&error))
        return;
    {
        QScopedValueRollback entering(enteringBookmaker_, true);
        for (int i = 0; i < rowCount_; ++i) {
            Row& row = rows_[static_cast<size_t>(i)];
            if (!row.account)
                continue;
            std::optional<storage::Account> edited;
            for (const storage::Account& account : accounts_)
                if (account.id == row.account->id)
                    edited = account;
            if (!edited) {
                // Deleted: the name stays the row's, and the cells its own.
                row.account.reset();
                updateAccountHints(row);
                continue;
            }
            // A cell that was the account's follows it; one changed for
            // this trade stays.
            const AccountCells before = accountCells(*row.account);
            const AccountCells after = accountCells(*edited);
            const std::pair<QLineEdit*, std::pair<QString, QString>> cells[] = {
                {row.currency, {before.currency, after.currency}}, {row.rate, {before.rate, after.rate}},
                {row.comm, {before.commission, after.commission}}, {row.step, {before.step, after.step}},
                {row.min, {before.min, after.min}}, {row.max, {before.max, after.max}}};
            // If the account's minimum goes from 5 to 10, a cell holding "5" becomes "10", while
            // one the user set to "7" stays and gets a hint.
            for (const auto& [cell, values] : cells)
                if (sameCell(cell->text(), values.first))
                    cell->setText(values.second);
            if (row.nearest->isChecked() == before.nearest)
                row.nearest->setChecked(after.nearest);
            // Replaced only after the comparison, which needs the row's earlier copy, and before
            // the hints, which need the new one.
            row.account = edited;
            row.bookmakerName = edited->name;
            showName(row.bookmaker, edited->name);
            updateAccountHints(row);
        }
    }
    fillBookmakerLists();
    guarded([this] { marketEdited(); });
}
