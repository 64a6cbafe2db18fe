#pragma once

#include <QString>
#include <QWidget>

#include <exception>
#include <memory>

#include "calc_error.h"
#include "desktop.h"
#include "optimiser.h"

class CaptionBar;
class FilterEdit;
class QLabel;
class QLineEdit;
class QMenu;
namespace Ui {
class TMainForm;
}

// The numbers the window's operations share besides its field texts.
struct FormState {
    double CommPercent1 = 0;
    double CommPercent2 = 0;
    double ArbProfitFraction = 0;
    double RoundingStep = 1;
    bool UserTyping = false;
    bool CommClickGuard = false;
    QString TradeLogPath;
    QString VersionText;
};

// The calculator window. Its state is its fields: every operation reads
// the texts it needs, calls the arithmetic in calc/ and writes texts back,
// and each written edit field raises its change handler inside the write.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    TMainForm(Desktop& desktop, const QString& programFolder, QWidget* parent = nullptr);
    ~TMainForm() override;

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
    }

    // Program start and end.
    void FormCreate();
    void FormDestroy();

    // Small handlers of the window itself.
    void Label4Click();
    void Label5Click();
    void ET_TextXXClick(QLineEdit* sender);

    // Odds entry lines.
    void ConvertOddsLine(int line);
    void FilterOddsKey(QChar& key, int line);
    void ET_Input1KeyPress(QChar& key) { FilterOddsKey(key, 0); }
    void ET_Input2KeyPress(QChar& key) { FilterOddsKey(key, 1); }
    void ET_Input3KeyPress(QChar& key) { FilterOddsKey(key, 2); }
    void ET_Input1Change();
    void ET_Input2Change();
    void ET_Input3Change();
    double ParseFloat(const QString& text) const;

    // Arbitrage summary and stake split.
    void UpdateArbSummary();
    void SplitStakes();
    void UpdateInvestEnabled();
    void ClearLegResults();
    void Label3Click();

    // Leg returns and profits.
    void RecalcReturns();
    void ShowLegProfits(double profit1, double profit2, double total);
    void ShowLegProfit1(double profit, double fraction);
    void ShowLegProfit2(double profit, double fraction);
    bool StakesReady() const;
    void ET_InvestChange();
    void FilterInvestKey(QChar& key, int leg);
    void ET_Invest1KeyPress(QChar& key) { FilterInvestKey(key, 0); }
    void ET_Invest2KeyPress(QChar& key) { FilterInvestKey(key, 1); }
    void ET_InvestAmountKeyPress(QChar& key);

    // Commission.
    void ReadCommissions();
    void ET_CommissionChange();
    void FilterCommKey(QChar& key, int leg);
    void ET_Comm1KeyPress(QChar& key) { FilterCommKey(key, 0); }
    void ET_Comm2KeyPress(QChar& key) { FilterCommKey(key, 1); }
    void ChkBx_Comm1Click();
    void ChkBX_Comm2Click();

    // Whole-amount stakes.
    void RGroupRoundingClick();
    void SpdBtn_TruncateBetsClick();
    void OptimiseLeg(int index);
    void SpdBtn_Optimise1Click() { OptimiseLeg(0); }
    void SpdBtn_Optimse2Click() { OptimiseLeg(1); }
    void MaximiseLeg(int index);
    void SpdBtn_Maximise1Click() { MaximiseLeg(0); }
    void SpdBtn_Maximise2Click() { MaximiseLeg(1); }
    void BtBtn_FindBestValClick();
    void FindBestWholeBet();

    // The settings file.
    void SaveSettings();
    void LoadSettings();
    // The names of the enabled tab stops, in tab order.
    QStringList tabStops() const;

    // The trade log.
    void AppendToTradeLog(const QString& entry);
    void BtBtn_SaveLogClick();
    void SpdBtn_SaveCommentintoLogfileClick();

    // The window: version, About, caption bar, tray, system menu.
    static constexpr int kReadLogCommand = 1026;
    static constexpr int kScMove = 0xF010;
    static constexpr int kScMinimize = 0xF020;
    static constexpr int kScClose = 0xF060;
    QString GetVersionText() const;
    void SpdBtn_HelpClick();
    void mxCaptionBarButtons1Buttons0Click();
    void mxCaptionBarButtons1Buttons1Click();
    void mxCaptionBarButtons1Buttons3Click();
    void mxCaptionBarButtons1RollupClick();
    void TrayIconMessage(int mouseMessage);
    void SysCommandMessage(int command);
    bool stayingOnTop() const { return onTop_; }
    bool rolledUp() const { return rolledUp_; }
    // The texts of the system menu, "-" for a separator.
    QStringList systemMenuItems() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Neither decimal-odds label of the two legs reads "-".
    bool bothLegsHaveOdds() const;
    void setUpWindowFrame();
    void switchStayOnTop();
    void switchRolledUp();
    void addSystemMenuItems();
    void showSystemMenu(const QPoint& where);
    void showTradeLog();

    // Lets the user edit the entry, then appends it unless cancelled.
    void saveLogEntry(QString title, QString note);
    // The commission fraction of a leg (0 or 1) while its box is ticked.
    double commissionFraction(int leg) const;
    // Shows the message of a search that found nothing; true if it did.
    bool reportSearchFailure(calc::SearchStatus status);
    void applyFonts();
    void wireEvents();
    void showLegProfit(QLabel* money, QLabel* percent, double profit, double fraction);

    struct OddsLine {
        FilterEdit* field;
        QLabel* us;
        QLabel* eu;
        QLabel* uk;
    };
    OddsLine oddsLine(int line) const;

    std::unique_ptr<Ui::TMainForm> ui_;
    CaptionBar* captionBar_ = nullptr;
    QMenu* systemMenu_ = nullptr;
    bool onTop_ = false;
    bool rolledUp_ = false;
    int unrolledHeight_ = 0;
    Desktop& desktop_;
    QString programFolder_;
    FormState state_;
};

// Colours of the result panels and stake fields.
void setLossColor(QLabel* panel, bool loss);
void setCommissionBackground(QLineEdit* field, bool commission);
