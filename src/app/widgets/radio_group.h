#pragma once

#include <QGroupBox>
#include <QList>

class QButtonGroup;
class QRadioButton;

// A framed group of radio items with one selected index, as the old
// toolkit's radio group: selecting an item, by code or by hand, raises
// itemClicked(); clearing the selection raises nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    // Takes the QRadioButton children, in the order of their names, as
    // the items; called once the form has created them.
    void adoptItems();

    int itemIndex() const;
    // Bounded to -1 .. count-1; -1 clears the selection without an event.
    void setItemIndex(int index);
    int count() const { return static_cast<int>(items_.size()); }
    QRadioButton* item(int index) const { return items_.value(index); }

Q_SIGNALS:
    void itemClicked();

private:
    QList<QRadioButton*> items_;
    QButtonGroup* group_ = nullptr;
};
