#pragma once

#include <QObject>

class QWidget;

// Keeps the whole text of a label or an edit field in view: when the text
// is wider than the control, the control's font is first narrowed and then
// made smaller until it fits, and goes back to its own font when the text
// fits again. Text is never cut or scrolled out of view.
class TextFitter : public QObject {
    Q_OBJECT
public:
    explicit TextFitter(QObject* parent = nullptr) : QObject(parent) {}

    // Fits WIDGET's text from now on (a QLabel or a QLineEdit).
    void watch(QWidget* widget);

    // Gives WIDGET the font its present text needs.
    void fit(QWidget* widget);

    // The width a text may take in WIDGET without being cut.
    static int textRoom(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fitting_ = false;
};
