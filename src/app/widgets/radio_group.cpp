/*
 * Keeps radio buttons sorted by object name, with each one's place in the list as its id in the
 * button group, so the checked id is the selected index.
 */
#include "radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <algorithm>

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {}

void RadioGroup::adoptItems()
{
    items_ = findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    // Names compare as text: "item10" comes before "item2".
    std::sort(items_.begin(), items_.end(), [](const QRadioButton* a, const QRadioButton* b) {
        return a->objectName() < b->objectName();
    });
    for (int i = 0; i < items_.size(); ++i) {
        group_->addButton(items_[i], i);
        connect(items_[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Q_EMIT itemClicked();
        });
    }
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index)
{
    index = std::clamp(index, -1, count() - 1);
    if (index == itemIndex())
        return;
    if (index < 0) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is off while
        // the items are cleared.
        group_->setExclusive(false);
        const QSignalBlocker blocker(group_);
        for (QRadioButton* item : items_) {
            const QSignalBlocker itemBlocker(item);
            item->setChecked(false);
        }
        group_->setExclusive(true);
        return;
    }
    items_[index]->setChecked(true);
}
