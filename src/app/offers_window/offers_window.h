#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "market/jobs/matched_bet.h"
#include "market/market_form.h"

class Desktop;
namespace Ui {
class OffersWindow;
}

// The bettor's jobs (a qualifying bet, its free bet, ...) each as a short
// form on the market engine: the fields make the job's market (calc's
// presets in market/jobs), the engine answers, the window shows it in the
// job's own words. Like the multi-way window it tells a problem in its
// message line, never in a box.
class OffersWindow : public QWidget {
    Q_OBJECT
public:
    // Lets the user title and edit an entry, then writes it to the log and
    // the history; true when both have it.
    using SaveLogEntry = std::function<bool(const QString& title, const QString& note)>;
    // The multi-way window with these rows and investment, split there.
    using OpenMultiway = std::function<void(const QList<calc::MarketRowTexts>& rows, const QString& investment)>;

    OffersWindow(Desktop& desktop, SaveLogEntry saveLogEntry, OpenMultiway openMultiway, QWidget* parent = nullptr);
    ~OffersWindow() override;

    void showAndRaise();
    void saveTrade();
    void openInMultiway();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void jobChosen();
    void recompute();
    void nudgeShift(int by);
    void clearFigures();
    void say(const QString& text, bool red);
    // The job's market as the multi-way window's rows, the lay at its stake.
    QList<calc::MarketRowTexts> marketRows() const;
    QString tradeText() const;
    calc::OfferJob job() const;
    // Runs a handler; a fault of the arithmetic ends it and is told in the
    // message line, as the multi-way window does.
    template <class Handler>
    void guarded(Handler&& handler);

    std::unique_ptr<Ui::OffersWindow> ui_;
    Desktop& desktop_;
    SaveLogEntry saveLogEntry_;
    OpenMultiway openMultiway_;
    // The job as last worked out; nothing while the fields do not read.
    std::optional<calc::MatchedBet> bet_;
    std::optional<calc::MatchedBetAnswer> answer_;
    bool placed_ = false;
};
