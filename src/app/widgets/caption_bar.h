#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The main window's own caption bar, since the window is frameless: the
// icon (which opens the system menu), the caption, the five extra buttons
// and the window's minimise and close buttons. Dragging it moves the
// window.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 20;

    explicit CaptionBar(QWidget* window);

    void setCaption(const QString& caption);
    // Swaps the faces of the two built-in switches.
    void showStayOnTop(bool onTop);
    void showRolledUp(bool rolled);
    // Active and inactive captions, so the user sees which window has the
    // keys.
    void showActive(bool active);
    bool shownActive() const { return active_; }
    struct Colours {
        QColor left;
        QColor right;
        QColor text;
    };
    static Colours colours(bool active);

Q_SIGNALS:
    void systemMenuRequested(const QPoint& where);
    void minimiseToTrayClicked();
    void stayOnTopClicked();
    void rollupClicked();
    void helpClicked();
    void readLogClicked();
    void minimiseClicked();
    void closeClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QToolButton* addButton(const char* name, const QString& hint);
    void layOut();

    QToolButton* icon_;
    QLabel* caption_;
    // Right to left, as they stand next to the window's own buttons.
    QToolButton* minToTray_;
    QToolButton* stayOnTop_;
    QToolButton* rollup_;
    QToolButton* help_;
    QToolButton* readLog_;
    QToolButton* minimise_;
    QToolButton* close_;
    QPoint dragOffset_;
    bool dragging_ = false;
    bool active_ = false;
};
