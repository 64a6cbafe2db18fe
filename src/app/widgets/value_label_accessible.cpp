/*
 * Gives Qt an accessibility factory that claims labels with the valueName property and returns
 * null for other objects.
 */
#include "value_label_accessible.h"

#include <QLabel>

namespace {
const char* const kValueName = "valueName";
}

ValueLabelAccessible::ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

QString ValueLabelAccessible::text(QAccessible::Text t) const
{
    // The constructor takes a QLabel, so the cast needs no check.
    const auto* label = static_cast<const QLabel*>(object());
    switch (t) {
    case QAccessible::Name:
        return label->property(kValueName).toString();
    case QAccessible::Value:
        return label->text();
    case QAccessible::Description:
        return label->toolTip();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessibleInterface* ValueLabelAccessible::create(const QString&, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    // An empty name still counts as set.
    if (label && label->property(kValueName).isValid())
        return new ValueLabelAccessible(label);
    return nullptr;
}

void ValueLabelAccessible::install()
{
    // The static's initialiser runs once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&ValueLabelAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}
