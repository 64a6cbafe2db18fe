#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "account_store.h"
#include "market/bets.h"
#include "market/lines.h"
#include "market/market_form.h"
#include "market/odds_formats.h"
#include "market/whole_stakes.h"
#include "multiway.h"

class Desktop;
class MultiwayEdit;
class QCheckBox;
class QComboBox;
class QShortcut;
class SearchTask;
class QLabel;
class QScrollArea;
namespace storage {
class ProfileFile;
class TradeStore;
}
namespace Ui {
class MultiwayWindow;
}

// The calculator for markets of 2 to 12 bets, back or lay, beside the main
// window; its figures come from the market engine.
// Like the main window it computes from its fields as shown; unlike it,
// a problem is told in the window's message line, never in a box, so no
// text typed or pasted can raise a stack of boxes.
class MultiwayWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinRows = 2;
    static constexpr int kMaxRows = 12;
    // Lets the user title and edit an entry, then appends it to the log.
    using SaveLogEntry = std::function<void(const QString& title, const QString& note)>;
    // The trade database the accounts are kept in, opened when first
    // asked; nothing (and why) when it cannot be used.
    using AccountSource = std::function<storage::TradeStore*(QString* error)>;

    MultiwayWindow(Desktop& desktop, const QString& settingsPath, SaveLogEntry saveLogEntry, AccountSource accounts = {},
        QWidget* parent = nullptr);
    ~MultiwayWindow() override;

    int rowCount() const { return rowCount_; }
    // A market brought from elsewhere (the main window's legs): the rows
    // as typed there, nothing kept, split afresh.
    struct RowTexts {
        QString description;
        QString odds;
        QString commission;
    };
    void takeMarket(const QList<RowTexts>& rows, const QString& investment);
    // A whole market worked out elsewhere (the Offers window's job), row
    // for row: sides, ticks and stakes as given, nothing else of the
    // window's that changes its figures.
    void takeMarketRows(const QList<calc::MarketRowTexts>& rows, const QString& investment);
    void addRow();
    void removeRow();
    void splitStakes();
    void findBestWholeStakes();
    void copyStakes();
    void saveTrade();
    // Esc or Cancel: the searches running stop with what they have.
    void stopSearches();
    // The whole-stakes search's state (the runner's MW_SearchState):
    // "searching", "proven", "stopped" or "none".
    QString searchState() const { return searchState_; }

    // At most room large (the window's inside); what does not fit scrolls.
    void fitInto(QSize room);

    void setStayOnTop(bool onTop);
    void showAndRaise();

    // The accounts were changed elsewhere: the drop-downs and the rows
    // that take an account read them again.
    void accountsChanged();

    // The section "Multiway" of the settings file.
    void saveSettings(storage::ProfileFile& file) const;
    void loadSettings(const storage::ProfileFile& file);

Q_SIGNALS:
    // An account was made here, from a name typed on a row.
    void accountAdded();

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* number;
        MultiwayEdit* text;
        MultiwayEdit* on;
        QComboBox* bookmaker; // MW_Bookmaker: the account the row is placed with
        MultiwayEdit* odds;
        QLabel* decimal;
        MultiwayEdit* comm;
        MultiwayEdit* currency; // empty: the base currency
        MultiwayEdit* rate;     // base units per unit of the row's currency
        MultiwayEdit* step;     // empty: the window's step
        MultiwayEdit* min;      // empty: no minimum
        MultiwayEdit* max;      // empty: no limit
        QCheckBox* lay;
        QCheckBox* fixed;
        QCheckBox* freeBet; // stake not returned
        QCheckBox* freeReturned;
        QCheckBox* nearest; // winnings paid to the nearest cent
        MultiwayEdit* stake;
        QLabel* liability;
        QLabel* ret;
        QLabel* profit;
        QLabel* percent;
        QString readText; // the odds text last read, and what it gave
        int readFormat = -1;
        calc::RowOdds read;
        QString hint; // the price in every form
        // The bookmaker entered: its account where the store has it (the
        // cells' one-off changes are measured against it), or only its
        // name where the store cannot be read.
        QString bookmakerName;
        std::optional<storage::Account> account;
        // The stake a row held while kept, for when it is kept again by
        // another kind (Fixed to Free bet): the split between the two
        // clicks must not take the stake typed.
        QString keptStake;

        bool kept() const;
        QList<QWidget*> cells() const;
    };
    // The fields read as the engine's market (calc's market form).
    using MarketReading = calc::MarketReading;

    void buildRows();
    void wireEvents();
    // Keyboard paths: the column keys, and the headings' Alt letters.
    static constexpr int kCellColumns = 16;
    void wireKeyboardPaths();
    QWidget* cellAt(int row, int column) const;
    void enterCell(QWidget* cell);
    void focusFirstPrice();
    QRect mainWindowScreenArea() const;
    void putContentInScrollArea();
    void fitToScreen();
    void contentResized();
    void placeOnMainWindowScreen();
    void keepOnMainWindowScreen();
    void setRowVisible(Row& row, bool visible);
    // Lay and the free ticks exclude one another as they must.
    void updateRowTicks(Row& row);
    void tickClicked(Row& row, QCheckBox* box);
    void updateRowButtons();

    // The accounts (multiway_accounts.cpp): read from the store at each
    // use, chosen or typed on a row's Bookmaker drop-down.
    struct AccountCells {
        QString currency, rate, commission, step, min, max;
        bool nearest = false;
    };
    bool readAccounts(QString* error);
    void fillBookmakerLists();
    void bookmakerEntered(int index);
    int bookmakerRow(const QObject* object) const;
    AccountCells accountCells(const storage::Account& account) const;
    void fillFromAccount(Row& row, const storage::Account& account);
    void updateAccountHints(Row& row);
    // The rows' accounts found again by name, once the settings are read.
    void findSavedAccounts();

    void clearRow(int index);
    // Runs a handler; a fault of the arithmetic ends it and is told in the
    // message line.
    template <class Handler>
    void guarded(Handler&& handler);

    // A user change: odds, commission, ticks, investment or a kept stake
    // split again; a stake not kept is only evaluated.
    void marketEdited();
    void namesEdited();
    // The fields as texts, read by calc's market form.
    calc::MarketFormTexts formTexts() const;
    // The form of the fields as they stand; within a FormPass the same
    // one, read once, until the pass forgets it (after it writes fields).
    std::shared_ptr<const calc::MarketForm> marketForm() const;
    class FormPass {
    public:
        explicit FormPass(const MultiwayWindow& window);
        ~FormPass();
        FormPass(const FormPass&) = delete;
        FormPass& operator=(const FormPass&) = delete;
        void forget() { window_.form_.reset(); }

    private:
        const MultiwayWindow& window_;
    };
    calc::OutcomeNames outcomeNames() const;
    QStringList lineTexts() const;
    void ensureOutcomeLabels(int count);
    void stakeEdited(int index);
    void recompute(bool split);
    void readOdds(Row& row);
    // The market as the fields hold it; false with the first problem.
    bool readMarket(MarketReading& reading, bool withStakes, QString& problem) const;
    // The investment in cents, exactly.
    bool readInvestment(calc::Exact& investmentCents, QString& problem) const;
    bool readLayShift(int& shift, QString& problem) const;
    // Where the market has a lay: false when the money the stakes need
    // does not fit the investment.
    bool layMoneyFits(const calc::Market& market, const calc::Exact& money, QString& problem) const;
    // The lay shift moved to the one lay row whose stake is open; a note
    // when the shift is set but cannot apply.
    QString shiftLayStake(calc::Market& market, int shift, int& applied) const;
    QString middleText(const MarketReading& reading, const calc::MarketFigures& figures) const;
    QString sharedOutcomesText(const MarketReading& reading) const;
    void showFigures(const MarketReading& reading, const calc::MarketFigures& figures);
    // The outcome panel's labels, one for each outcome.
    void showOutcomeNames(const calc::OutcomeNames& outcomes);
    QString outcomeTitle(const calc::OutcomeNames& outcomes, int outcome) const;
    void nudgeLayShift(int by);
    bool readStepCents(int64_t& cents, QString& problem) const;
    void clearResults();
    void showMessage(const QString& text, bool problem);
    QString wholeStakeText(int index, int64_t cents, int64_t stepCents) const;
    static constexpr size_t kAlternatives = 5;
    QString stepText() const;

    // Shaping the profit: covers, a target, each row's step and maximum,
    // the cost of whole stakes and the best few of them.
    void ensureCoverTicks(int count);
    // The target in cents; nullopt when the field is empty.
    bool readTarget(std::optional<calc::Exact>& targetCents, QString& problem) const;
    void clearWholeAnswers();
    void showWholeAnswers(const calc::Market& market, const std::vector<calc::WholeStakes>& answers, int64_t stepCents);
    void alternativeChosen(int index);
    static QString breakEvenText(const calc::Market& market, size_t bet, const std::optional<calc::Exact>& price);

    // Money of a row in its own currency, and of the trade in the base.
    QString baseSign() const;
    QString rowSign(int index) const;
    QString baseMoney(const calc::Exact& cents) const;
    QString rowMoney(int index, const calc::Exact& cents) const;
    calc::OddsFormat oddsFormat() const;

    // The searches, off the GUI thread (multiway_whole_search.cpp). Each
    // answer is taken only while its generation is the window's: an edit
    // supersedes the search running.
    struct BestQuestion {
        calc::Market market;
        std::optional<calc::Exact> target;
        int64_t investmentCents = 0;
        int64_t stepCents = 0;
        bool hasLay = false;
    };
    struct WholeAnswer;
    struct TargetSplit {
        QString key; // the fields it was searched for (targetKey)
        calc::WholeStakes split;
        QString error; // the engine's fault, told as the handlers' guard tells it
    };
    void supersedeWholeSearch();
    void startBestSearch(BestQuestion question);
    void bestAnswered(const BestQuestion& question, const WholeAnswer& answer);
    void showBestSplit(const BestQuestion& question, const calc::WholeStakes& best);
    void alternativesAnswered(const BestQuestion& question, const calc::WholeAlternatives& found);
    // The least stakes in cents for the target, of the market as the
    // fields hold it: known, or searched (nullptr until found).
    std::shared_ptr<const TargetSplit> targetSplit(const calc::Market& market, const calc::Exact& target);
    QString targetKey() const;
    void targetAnswered(const std::shared_ptr<const TargetSplit>& split);
    void findBreakEvens(const calc::Market& market);
    void updateSearchControls();

    std::shared_ptr<SearchTask> wholeTask_;
    std::shared_ptr<SearchTask> targetTask_;
    std::shared_ptr<SearchTask> breakEvenTask_;
    quint64 wholeGeneration_ = 0;
    quint64 hintGeneration_ = 0;
    QString searchState_ = QStringLiteral("none");
    // The target's split last found, and the key of the one searched.
    std::shared_ptr<const TargetSplit> targetKnown_;
    QString targetAsked_;
    QShortcut* escape_ = nullptr;

    mutable std::shared_ptr<const calc::MarketForm> form_;
    mutable int formPasses_ = 0;

    std::unique_ptr<Ui::MultiwayWindow> ui_;
    QWidget* content_ = nullptr; // every control, in scroll_
    QScrollArea* scroll_ = nullptr;
    Desktop& desktop_;
    QString settingsPath_;
    SaveLogEntry saveLogEntry_;
    AccountSource accountSource_;
    QList<storage::Account> accounts_; // as last read
    QList<storage::CurrencyRate> rates_;
    bool enteringBookmaker_ = false;
    std::vector<Row> rows_;
    std::vector<QLabel*> outcomeProfits_; // MW_OutcomeProfit1 ...
    std::vector<QCheckBox*> covers_;      // MW_Cover1 ...
    // The stakes of the best whole splits listed, for choosing one.
    std::vector<std::vector<int64_t>> alternatives_;
    int64_t alternativesStep_ = 0;
    calc::OutcomeNames groupingShown_;   // of the figures shown
    QStringList linesShown_;             // the lines of the figures shown
    // The stakes shown are the last split's, with this shift and its note.
    bool stakesSplit_ = false;
    int shiftShown_ = 0;
    QString shiftNote_;
    int rowCount_ = 3;
    // Said by the last command (or the settings loader) until the next
    // change of the fields.
    QString note_;
    bool noteIsProblem_ = false;
    // Where the window was when it was closed, so that it opens there
    // again: the window manager would otherwise place it anew.
    std::optional<QRect> closedPlace_;
    // Top and Left from the settings file, against the primary screen's
    // work area; placed on screen when the window opens.
    std::optional<std::pair<qint64, qint64>> storedPlace_;
};

template <class Handler>
void MultiwayWindow::guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        clearResults();
        showMessage(QString::fromStdString(error.what()) + QLatin1Char('.'), true);
    }
}
