#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

#include "calc_error.h"
#include "desktop.h"
#include "program_files.h"
#include "whole_amounts.h"

class CaptionBar;
class AccountDialog;
class HistoryWindow;
class OffersWindow;
class LogImportRun;
namespace storage {
class TradeStore;
}
class MultiwayWindow;
class FilterEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
namespace Ui {
class MainWindow;
}

// The numbers the window's operations share besides its field texts.
struct FormState {
    double commPercent1 = 0;
    double commPercent2 = 0;
    double arbProfitFraction = 0;
    double roundingStep = 1;
    bool userTyping = false;
    bool commClickGuard = false;
    QString tradeLogPath;
    QString versionText;
};

// The calculator window. Its state is its fields: every operation reads
// the texts it needs, calls the arithmetic in calc/ and writes texts back,
// and each written edit field raises its change handler inside the write.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Desktop& desktop, const QString& programFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    const FormState& state() const { return state_; }

    // Runs one event handler the way the old toolkit did: an error ends
    // this handler only, shows the error box, and control returns normally
    // to whoever raised the event. No exception ever reaches Qt.
    template <class Handler>
    void guarded(Handler&& handler)
    {
        try {
            handler();
        } catch (const calc::CalcError& error) {
            desktop_.showError(errorBoxText(QString::fromStdString(error.message())));
        } catch (const std::exception& error) {
            desktop_.showError(errorBoxText(QString::fromStdString(error.what())));
        }
        announceValueChanges();
    }

    // Program start and end.
    void startUp();
    void shutDown();

    // Small handlers of the window itself.
    void clearOdds();
    void clearDescriptions();
    void selectAllOnClick(QLineEdit* sender);

    // Odds entry lines.
    void convertOddsLine(int line);
    void filterOddsKey(QChar& key, int line);
    // A changed odds line (0, 1 or 2); the investment shares line 0's.
    void oddsLineChanged(int line);
    double parseFloat(const QString& text) const;

    // Arbitrage summary and stake split.
    void updateArbSummary();
    void splitStakes();
    void updateStakesEnabled();
    void clearLegResults();
    // The returns, profits and percentages of both legs and the total, emptied.
    void clearReturnPanels();
    void splitInvestmentAgain();

    // Leg returns and profits.
    void recalcReturns();
    void showLegProfits(double profit1, double profit2, double total);
    void showLeg1Profit(double profit, double fraction);
    void showLeg2Profit(double profit, double fraction);
    bool stakesReady() const;
    void stakeChanged();
    // A change the user made to a stake or commission text without a key
    // the filter judged (Delete, cut, paste, drop, undo): it counts as an
    // accepted key, so the change handler recomputes.
    void countUserEditAsTyping();
    void filterStakeKey(QChar& key, int leg);
    void filterInvestmentKey(QChar& key);

    // Commission.
    void readCommissions();
    void commissionChanged();
    void filterCommissionKey(QChar& key, int leg);
    void commission1Toggled();
    void commission2Toggled();

    // Whole-amount stakes.
    void roundingStepChosen();
    void truncateStakes();
    void optimiseStake(int index);
    void maximiseStake(int index);
    void findBestWholeStakes();
    void applyBestWholeStakes();

    // The settings file.
    void saveSettings();
    void loadSettings();
    // The names of the enabled tab stops, in tab order.
    QStringList tabStops() const;

    // The trade log.
    // Appends to TradeLog.txt and then stores the same block in the trade
    // database; a database failure is told, not thrown.
    // True when both have it.
    bool appendToTradeLog(const QString& entry);
    // The trade database, opened at its first use; nothing (and why) when
    // it cannot be used. A file set aside at opening is told.
    storage::TradeStore* tradeStore(QString* error = nullptr);
    // Where the log holds blocks the database lacks (a save that reached
    // only the log), they are imported off the window's thread; the
    // history then says how many.
    void catchUpWithTradeLog();
    void saveTrade();
    void saveComment();

    // The window: version, About, caption bar, tray, system menu.
    static constexpr int kReadLogCommand = 1026;
    static constexpr int kMultiwayCommand = 1027;
    static constexpr int kMultiwayFromLegsCommand = 1029;
    static constexpr int kHistoryCommand = 1028;
    static constexpr int kAccountsCommand = 1031;
    static constexpr int kOffersCommand = 1030;
    static constexpr int kScMove = 0xF010;
    static constexpr int kScMinimize = 0xF020;
    static constexpr int kScClose = 0xF060;
    QString versionText() const;
    void showAbout();
    void minimiseToTray();
    void openManual();
    void openTradeLog();
    void trayIconMessage(int mouseMessage);
    void systemMenuCommand(int command);
    bool stayingOnTop() const { return onTop_; }
    bool rolledUp() const { return rolledUp_; }
    // The texts of the system menu, "-" for a separator.
    QStringList systemMenuItems() const;
    // The multi-way calculator: one window, made at its first opening.
    void openMultiwayWindow();
    // The multi-way window with this window's two legs in its rows.
    void openMultiwayWithLegs();
    // A window larger than area becomes as large as area, its calculator
    // scrolling under the caption bar.
    void fitToScreen(const QRect& area);
    MultiwayWindow* multiwayWindow() const { return multiway_; }
    // The trade history: one window, made at its first opening.
    void openHistoryWindow();
    HistoryWindow* historyWindow() const { return history_; }
    // The bookmakers and exchanges: one window, made at its first opening.
    void openAccountDialog();
    // The bettor's offers as jobs: one window, made at its first opening.
    void openOffersWindow();
    OffersWindow* offersWindow() const { return offers_; }
    // Tells a screen reader of each price or result whose text changed.
    void announceValueChanges();
    // A control's hint as the user sees it, with the command's shortcut.
    static QString shownHint(const QWidget* control);
    // The hint with its note, if the control has one, on a line of its own.
    static QString shownTip(const QWidget* control);

Q_SIGNALS:
    // The window was closed by the user, from its caption, its system
    // menu or the tray: the program ends.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Neither decimal-odds label of the two legs reads "-".
    bool bothLegsHaveOdds() const;
    void setUpWindowFrame();
    void toggleStayOnTop();
    void toggleRolledUp();
    void addSystemMenuItems();
    void showSystemMenu(const QPoint& where);
    void showTradeLog();
    // A report that runs only while this window still exists.
    std::function<void()> whenStillHere(std::function<void()> report);

    // Lets the user edit the entry, then appends it unless cancelled.
    // True when the entry is in the log and the trade database.
    bool saveLogEntry(QString title, QString note);
    // The commission fraction of a leg (0 or 1) while its box is ticked.
    double commissionFraction(int leg) const;
    // The message for a ticked commission of 100 % or more, empty when the
    // ticked commissions can be used.
    QString unusableCommissionMessage() const;
    // Shows that message before a search; true if it did.
    bool refuseUnusableCommission();
    // Shows the message of a search that found nothing; true if it did.
    bool reportSearchFailure(calc::SearchStatus status);
    void applyFonts();
    void wireEvents();
    // Paste and copy rules, user edits and text fitting of the fields
    // that hold figures.
    void wireFigureFields();
    void addCommandShortcuts();
    void addCommandNotes();
    void showLegProfit(QLabel* money, QLabel* percent, double profit, double fraction);

    struct OddsLine {
        FilterEdit* field;
        QLabel* us;
        QLabel* eu;
        QLabel* uk;
    };
    OddsLine oddsLine(int line) const;

    std::unique_ptr<Ui::MainWindow> ui_;
    CaptionBar* captionBar_ = nullptr;
    // The commission message last shown, while its commission stands.
    QString commissionMessageShown_;
    QScrollArea* body_ = nullptr; // the calculator, when the screen is too small for it
    QMenu* systemMenu_ = nullptr;
    QHash<QLabel*, QString> announcedValues_;
    bool onTop_ = false;
    bool rolledUp_ = false;
    int unrolledHeight_ = 0;
    MultiwayWindow* multiway_ = nullptr;
    HistoryWindow* history_ = nullptr;
    AccountDialog* accounts_ = nullptr;
    OffersWindow* offers_ = nullptr;
    std::unique_ptr<storage::TradeStore> tradeStore_;
    std::unique_ptr<LogImportRun> catchUp_;
    bool catchUpAgain_ = false; // asked for while one ran
    QString caughtUpMessage_;   // for the history, once it opens
    Desktop& desktop_;
    QString programFolder_;
    // Where the settings file, the trade log and the manual are, decided
    // once at the start.
    storage::ProgramFiles files_;
    FormState state_;
};

// Colours of the result panels and stake fields.
void setLossColor(QLabel* panel, bool loss);
void setCommissionBackground(QLineEdit* field, bool commission);
