// The multi-way window's section of the settings file: its place, the
// investment, the step and each row's inputs. A stored row that does not
// read starts empty and says so; the other rows load as stored.
#include "multiway_window.h"
#include "ui_multiway_window.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>

#include <climits>

#include "calc_error.h"
#include "form_texts.h"
#include "multiway.h"
#include "multiway_edit.h"
#include "odds.h"
#include "profile_file.h"
#include "window_placement.h"

namespace {

const QString kSection = QStringLiteral("Multiway");

QString key(const char* name, int row) { return QString::fromLatin1(name) + QString::number(row + 1); }

// One line of plain text, as a field can hold it.
QString oneLine(const QString& text, qsizetype longest) { return asOneLine(text.left(longest)); }

bool readsAsNumber(const QString& text, double low, double high)
{
    try {
        const double x = calc::parseFloat(text.toStdString());
        return x >= low && x < high;
    } catch (const calc::CalcError&) {
        return false;
    }
}

bool readsAsOdds(const QString& text)
{
    try {
        calc::readOddsText(text.toStdString());
        return text.size() <= 30;
    } catch (const calc::CalcError&) {
        return false;
    }
}

// A tick as the profile functions read it: absent is unticked.
bool readTick(const storage::ProfileFile& file, const QString& name, bool& ok)
{
    const QString raw = file.readString(kSection, name, QStringLiteral("0"));
    const std::optional<int> value = storage::parseProfileInteger(raw);
    ok = ok && value.has_value();
    return value.value_or(0) != 0;
}

} // namespace

void MultiwayWindow::saveSettings(storage::ProfileFile& file) const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The inner rectangle: before the window is shown its frame is unknown,
    // so a frame position read back would creep by the caption's height.
    const QRect place = geometry();
    file.writeInteger(kSection, QStringLiteral("Top"), boundedCoordinate(qint64(place.top()) - area.top()));
    file.writeInteger(kSection, QStringLiteral("Left"), boundedCoordinate(qint64(place.left()) - area.left()));
    file.writeInteger(kSection, QStringLiteral("Rows"), rowCount_);
    file.writeString(kSection, QStringLiteral("Investment"), ui_->MW_Investment->text());
    file.writeString(kSection, QStringLiteral("Step"), ui_->MW_StepBox->currentText());
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        const bool kept = row.fixed->isChecked() || row.freeBet->isChecked();
        file.writeString(kSection, key("Text", i), row.text->text());
        file.writeString(kSection, key("Odds", i), row.odds->text());
        file.writeString(kSection, key("Comm", i), row.comm->text());
        file.writeBool(kSection, key("Fixed", i), row.fixed->isChecked());
        file.writeBool(kSection, key("Free", i), row.freeBet->isChecked());
        // Only a kept stake is the user's; the others are worked out.
        file.writeString(kSection, key("Stake", i), kept ? row.stake->text() : QString());
    }
}

void MultiwayWindow::loadSettings(const storage::ProfileFile& file)
{
    const int rows = file.readInteger(kSection, QStringLiteral("Rows"), 3);
    const int wanted = std::clamp(rows, kMinRows, kMaxRows);
    while (rowCount_ < wanted) {
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], true);
        ++rowCount_;
    }
    while (rowCount_ > wanted) {
        --rowCount_;
        setRowVisible(rows_[static_cast<size_t>(rowCount_)], false);
    }
    ui_->MW_Investment->setText(oneLine(file.readString(kSection, QStringLiteral("Investment"), QStringLiteral("100")), 12));
    ui_->MW_StepBox->setEditText(oneLine(file.readString(kSection, QStringLiteral("Step"), QStringLiteral("1")), 10));

    QStringList unread;
    for (int i = 0; i < rowCount_; ++i) {
        Row& row = rows_[static_cast<size_t>(i)];
        const QString text = oneLine(file.readString(kSection, key("Text", i), QStringLiteral("Outcome ") + QString::number(i + 1)), kLongestDescription);
        const QString odds = file.readString(kSection, key("Odds", i), QString());
        const QString comm = file.readString(kSection, key("Comm", i), QString());
        const QString stake = file.readString(kSection, key("Stake", i), QString());
        bool ok = readsAsOdds(odds);
        ok = ok && (comm.isEmpty() || (comm.size() <= 10 && readsAsNumber(comm, 0, 100)));
        QString bareStake = stake;
        bareStake.remove(QLatin1Char('$'));
        ok = ok && (stake.isEmpty() || (stake.size() <= 15 && readsAsNumber(bareStake, 0, 1e9)));
        const bool fixed = readTick(file, key("Fixed", i), ok);
        const bool freeBet = readTick(file, key("Free", i), ok);
        if (!ok) {
            clearRow(i);
            unread << QString::number(i + 1);
            continue;
        }
        row.text->setText(text);
        row.odds->setText(odds);
        row.comm->setText(comm);
        row.fixed->setChecked(fixed);
        row.freeBet->setChecked(freeBet);
        row.stake->setText(stake);
    }
    if (!unread.isEmpty()) {
        note_ = unread.size() == 1
            ? QStringLiteral("Saved row ") + unread.front() + QStringLiteral(" could not be read and starts empty.")
            : QStringLiteral("Saved rows ") + unread.join(QStringLiteral(", ")) + QStringLiteral(" could not be read and start empty.");
        noteIsProblem_ = true;
    }

    const int top = file.readInteger(kSection, QStringLiteral("Top"), INT_MIN);
    const int left = file.readInteger(kSection, QStringLiteral("Left"), INT_MIN);
    if (top != INT_MIN && left != INT_MIN)
        storedPlace_ = {left, top};
}
