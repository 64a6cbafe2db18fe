// The multi-way window under the keyboard: Tab runs across a row, and the
// column keys of a spreadsheet run down it (Enter and Down to the next
// row, Up to the one before; Enter on the last row goes on to the
// investment), so prices can be typed straight down a column. Up and Down
// step the lay shift.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QShortcut>
#include <QComboBox>

#include <iterator>

#include "multiway_edit.h"

namespace {

// The row and column of a cell that moves up and down; -1 for others.
struct Cell {
    int row = -1;
    int column = -1;
};

} // namespace

QWidget* MultiwayWindow::cellAt(int row, int column) const
{
    const Row& r = rows_[static_cast<size_t>(row)];
    QWidget* cells[] = {r.bookmaker, r.text, r.on, r.odds, r.comm, r.currency, r.rate, r.step, r.min, r.max, r.lay,
        r.fixed, r.freeBet, r.freeReturned, r.nearest, r.stake};
    static_assert(std::size(cells) == kCellColumns);
    return cells[column];
}

void MultiwayWindow::wireKeyboardPaths()
{
    for (int row = 0; row < kMaxRows; ++row) {
        for (int column = 0; column < kCellColumns; ++column)
            cellAt(row, column)->installEventFilter(this);
        rows_[static_cast<size_t>(row)].decimal->installEventFilter(this);
    }
    // Alt and the underlined letter of a heading reach the first row.
    ui_->MW_Heading1->setBuddy(rows_[0].text);
    ui_->MW_Heading2->setBuddy(rows_[0].odds);
    ui_->MW_Heading4->setBuddy(rows_[0].comm);
    ui_->MW_Heading7->setBuddy(rows_[0].stake);
    ui_->MW_HeadingOn->setBuddy(rows_[0].on);
    // "Outcome" has no letter of its own left: Alt+N stays its key.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_N), this), &QShortcut::activated, this,
        [this] { enterCell(rows_[0].on); });
    ui_->MW_HeadingLay->setBuddy(rows_[0].lay);
}

void MultiwayWindow::enterCell(QWidget* cell)
{
    cell->setFocus(Qt::TabFocusReason);
    scroll_->ensureWidgetVisible(cell);
    if (auto* field = qobject_cast<QLineEdit*>(cell))
        field->selectAll();
}

void MultiwayWindow::focusFirstPrice() { enterCell(rows_[0].odds); }

bool MultiwayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize)
        contentResized();
    // The list of accounts is read as the drop-down is entered.
    const int bookmaker = bookmakerRow(watched);
    if (bookmaker >= 0 && event->type() == QEvent::FocusIn && !enteringBookmaker_)
        fillBookmakerLists();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool down = enter || key->key() == Qt::Key_Down;
    if (modifiers != Qt::NoModifier || !(down || key->key() == Qt::Key_Up))
        return QWidget::eventFilter(watched, event);
    // The shift steps as a spin box does.
    if (watched == ui_->MW_LayShift && !enter) {
        nudgeLayShift(down ? -1 : 1);
        return true;
    }

    // The drop-down's field stands for its box; Enter enters the name
    // before it moves on.
    if (bookmaker >= 0) {
        watched = rows_[static_cast<size_t>(bookmaker)].bookmaker;
        if (enter)
            guarded([this, bookmaker] { bookmakerEntered(bookmaker); });
    }
    Cell at;
    for (int row = 0; row < rowCount_ && at.row < 0; ++row)
        for (int column = 0; column < kCellColumns; ++column)
            if (cellAt(row, column) == watched)
                at = {row, column};
    if (at.row < 0)
        return QWidget::eventFilter(watched, event);

    const int next = at.row + (down ? 1 : -1);
    if (next >= 0 && next < rowCount_)
        enterCell(cellAt(next, at.column));
    else if (enter && next == rowCount_)
        enterCell(ui_->MW_Investment);
    return true;
}
