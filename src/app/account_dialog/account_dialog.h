#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "account_store.h"
#include "desktop.h"
#include "trade_store.h"

namespace Ui {
class AccountDialog;
}

// The bettor's bookmakers and exchanges: the list of accounts and the
// fields of the one chosen, kept in the trade database. A window of its
// own beside the calculators, not modal.
class AccountDialog : public QWidget {
    Q_OBJECT
public:
    // store opens the trade database when first asked; nothing (and why)
    // when it cannot be used. Questions go through desktop.
    AccountDialog(Desktop& desktop, std::function<storage::TradeStore*(QString*)> store, QWidget* parent = nullptr);
    ~AccountDialog() override;

    void showAndRaise();
    // Reads the accounts again, keeping the chosen one where it still is.
    void reload();

Q_SIGNALS:
    // An account was added, changed or deleted: the windows that show
    // accounts read them again.
    void accountsChanged();

private:
    // Empty fields for a new account.
    void startNew();
    void showAccount(const storage::Account& account);
    // The account the fields describe, with the chosen one's id; nothing,
    // and why in problem, when a field cannot be read.
    std::optional<storage::Account> fieldsAccount(QString* problem) const;
    void save();
    void remove();
    void choose(int row);
    void enableRates();
    void say(const QString& text, bool problem);
    // The accounts of the open database; nothing (said) when it cannot be
    // used.
    std::optional<storage::AccountStore> accounts();

    std::unique_ptr<Ui::AccountDialog> ui_;
    Desktop& desktop_;
    std::function<storage::TradeStore*(QString*)> store_;
    QList<storage::Account> shown_;
    qint64 chosenId_ = 0; // 0: the fields are a new account
    bool placed_ = false;
};
