#pragma once

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

#include "desktop.h"
#include "trade_store.h"

class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
class QComboBox;
class QLabel;
class QLineEdit;
class LogImportRun;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

// The trades of the database, newest first, fetched a page at a time so
// that a long history opens as fast as a short one.
class TradeTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 200;
    explicit TradeTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void reset(const storage::TradeStore* store, const storage::TradeFilter& filter);
    const storage::StoredTrade& trade(int row) const { return rows_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    // The database failed under a read, mostly a damaged page.
    void readFailed(const QString& error);

private:
    const storage::TradeStore* store_ = nullptr;
    storage::TradeFilter filter_;
    QList<storage::StoredTrade> rows_;
    bool more_ = false;
};

// The legs of one trade, read from the store a page at a time as the view
// asks for them, so that a trade of thousands of legs opens as fast as one
// of two and holds only a few pages.
class LegTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPage = 200;
    static constexpr int kPagesHeld = 8;
    explicit LegTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Reads the number of legs and the first page; nothing with no store.
    void reset(const storage::TradeStore* store, qint64 tradeId);
    // The leg at row, read when its page is not held; null when it cannot be.
    const storage::StoredLeg* leg(int row) const;
    // The text of each cell, as the table shows it.
    QString cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    void readFailed(const QString& error);

private:
    const storage::TradeStore* store_ = nullptr;
    qint64 tradeId_ = 0;
    int count_ = 0;
    // Pages by number, the most recently read last.
    mutable QList<QPair<int, QList<storage::StoredLeg>>> pages_;
    mutable bool failed_ = false;
};

// The trade history: the database's trades with their legs, settling,
// bookmakers, figures and charts, import and export.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    // store opens the database when first asked (and tells of a file set
    // aside); nothing when it cannot be used.
    // Questions and file dialogs go through desktop.
    HistoryWindow(Desktop& desktop, std::function<storage::TradeStore*(QString*)> store, QString logPath,
        QWidget* parent = nullptr);
    ~HistoryWindow() override;

    void showAndRaise();
    // Reads the trades again, keeping the filter.
    void reload();
    // The rows the table shows, one line each, cells joined by " | ".
    QStringList visibleRows() const;
    QStringList legRows() const;
    // A message of the program's own in the message line.
    void tell(const QString& text);

private:
    storage::TradeStore* store();
    // The trades the typed filter lets through; nothing changes while a
    // date cannot be read, and the message says why.
    void applyFilter();
    // False, saying so, when a date cannot be read; dateFinished: the user
    // left a date field, so a date typed short is named too.
    bool readFilter(storage::TradeFilter* filter, bool dateFinished);
    void showTrades(const storage::TradeFilter& filter);
    void clearDateProblem();
    // A calendar under the date field; the day chosen is typed into it.
    void pickDate(QLineEdit* field, QWidget* button);
    void showLegs();
    // The legs' columns fitted to the header and the first page, once for
    // each trade shown: a measure of every row would read them all.
    void sizeLegColumns();
    qint64 selectedTradeId() const;
    qint64 selectedLegId() const;
    int selectedLegPosition() const;
    // Runs a change of the database, then shows its outcome.
    void change(const std::function<bool(storage::TradeStore&, QString*)>& action, const QString& done);
    void settleWinner();
    void settleByScore();
    void setLegResult(storage::LegResult result);
    void voidTrade();
    void undoSettlement();
    void setBookmaker();
    void moveMoney(bool deposit);
    void importLog();
    void exportCsv();
    // The export to file, relative to the trade store's folder; an
    // existing file is replaced only when the user says so.
    void exportTo(const QString& file);
    // A path relative to the folder that holds the trade store, made whole.
    QString inStoreFolder(const QString& file) const;
    void showFigures();
    // The charts of every settled bet, or of those at the bookmaker of the
    // selected row of the balances.
    void showCharts();
    void say(const QString& text, bool problem);
    // After a read: says so when the database failed under it. True then.
    bool sayReadError(const storage::TradeStore* s);
    void sayReadFailure(const QString& path, const QString& error);

    Desktop& desktop_;
    std::function<storage::TradeStore*(QString*)> store_;
    QString logPath_;
    TradeTableModel* model_ = nullptr;
    QLineEdit* filterText_ = nullptr;
    QLineEdit* from_ = nullptr;
    QLineEdit* to_ = nullptr;
    QComboBox* status_ = nullptr;
    QTableView* table_ = nullptr;
    QTableView* legs_ = nullptr;
    LegTableModel* legModel_ = nullptr;
    QLineEdit* scoreHome_ = nullptr;
    QLineEdit* scoreAway_ = nullptr;
    QLineEdit* bookmaker_ = nullptr;
    QLineEdit* moveBookmaker_ = nullptr;
    QLineEdit* moveAmount_ = nullptr;
    QLineEdit* exportFile_ = nullptr;
    QLabel* figures_ = nullptr;
    QTableWidget* balances_ = nullptr;
    QChartView* cumulative_ = nullptr;
    QChartView* months_ = nullptr;
    QLineSeries* line_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* moneyAxis_ = nullptr;
    QBarSet* monthBars_ = nullptr;
    QBarCategoryAxis* monthAxis_ = nullptr;
    QValueAxis* monthMoneyAxis_ = nullptr;
    QLabel* message_ = nullptr;
    LogImportRun* import_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QProgressBar* importProgress_ = nullptr;
    QPushButton* importCancel_ = nullptr;
    QString dateProblem_; // the message naming an unreadable date, while shown
    storage::TradeFilter appliedFilter_;
    bool filterPending_ = false; // a text filter waits for the keys queued before it
    QWidget* content_ = nullptr; // what the window scrolls
    bool placed_ = false;
    QList<storage::BookmakerFigures> shownBooks_;
    storage::Figures shownFigures_;
};
