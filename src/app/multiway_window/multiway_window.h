#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "multiway.h"

class Desktop;
class MultiwayEdit;
class QCheckBox;
class QLabel;
class QScrollArea;
namespace storage {
class ProfileFile;
}
namespace Ui {
class MultiwayWindow;
}

// The calculator for markets of 2 to 12 outcomes, beside the main window.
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

    MultiwayWindow(Desktop& desktop, const QString& settingsPath, SaveLogEntry saveLogEntry, QWidget* parent = nullptr);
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
    void addRow();
    void removeRow();
    void splitStakes();
    void findBestWholeStakes();
    void copyStakes();
    void saveTrade();

    // At most room large (the window's inside); what does not fit scrolls.
    void fitInto(QSize room);

    void setStayOnTop(bool onTop);
    void showAndRaise();

    // The section "Multiway" of the settings file.
    void saveSettings(storage::ProfileFile& file) const;
    void loadSettings(const storage::ProfileFile& file);

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QLabel* number;
        MultiwayEdit* text;
        MultiwayEdit* odds;
        QLabel* decimal;
        MultiwayEdit* comm;
        QCheckBox* fixed;
        QCheckBox* freeBet;
        MultiwayEdit* stake;
        QLabel* ret;
        QLabel* profit;
        QLabel* percent;
        QString readText; // the odds text last read, and what it gave
        calc::OddsReading reading;
        QString readError;
    };

    void buildRows();
    void wireEvents();
    // Keyboard paths: the column keys, and the headings' Alt letters.
    static constexpr int kCellColumns = 6;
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
    void updateRowButtons();
    void clearRow(int index);
    // Runs a handler; a fault of the arithmetic ends it and is told in the
    // message line.
    template <class Handler>
    void guarded(Handler&& handler);

    // A user change: odds, commission, ticks, investment or a kept stake
    // split again; a stake not kept is only evaluated.
    void marketEdited();
    void stakeEdited(int index);
    void recompute(bool split);
    void readOdds(Row& row);
    // The market as the fields hold it; false with the first problem.
    bool readMarket(std::vector<calc::MarketRow>& market, bool withStakes, QString& problem) const;
    bool readInvestment(double& investment, QString& problem) const;
    bool readStepCents(int64_t& cents, QString& problem) const;
    void clearResults();
    void showMessage(const QString& text, bool problem);
    QString wholeStakeText(int64_t cents, int64_t stepCents) const;
    QString stepText() const;

    std::unique_ptr<Ui::MultiwayWindow> ui_;
    QWidget* content_ = nullptr; // every control, in scroll_
    QScrollArea* scroll_ = nullptr;
    Desktop& desktop_;
    QString settingsPath_;
    SaveLogEntry saveLogEntry_;
    std::vector<Row> rows_;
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
