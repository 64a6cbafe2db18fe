#pragma once

#include <QAccessibleWidget>

class QLabel;

// What a screen reader learns of a label that shows a value (a price or a
// result panel): a fixed name that says what it is and which leg
// ("Expected return on outcome 1"), and its current text as the value.
// The name comes from the label's "valueName" property; the label's own
// accessible name stays empty, so each new text is announced as a change.
class ValueLabelAccessible : public QAccessibleWidget {
public:
    explicit ValueLabelAccessible(QLabel* label);
    QString text(QAccessible::Text t) const override;

    // The factory for QAccessible::installFactory; once per program.
    static QAccessibleInterface* create(const QString& className, QObject* object);
    static void install();
};
