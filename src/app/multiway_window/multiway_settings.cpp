// The multi-way window's section of the settings file: its place, the
// investment, the step, the market's ticks and each row's inputs. A stored
// field that does not read starts empty and says so; the rest of its row
// loads as stored. Keys that came with lay bets are written only once they are set,
// so a file of back bets stays as it was.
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

// Rows count from 0 in the code but from 1 in the file: key("Odds", 0) is "Odds1". The cover ticks
// use the same numbering.
QString key(const char* name, int row) { return QString::fromLatin1(name) + QString::number(row + 1); }

// One line of plain text, as a field can hold it.
QString oneLine(const QString& text, qsizetype longest) { return asOneLine(text.left(longest)); }

// The lower bound is included and the upper is not: with 0 and 100, a commission of 0 reads and
// 100 does not. Text that parseFloat refuses with a CalcError counts as unreadable rather than
// ending the load.
bool readsAsNumber(const QString& text, double low, double high)
{
    try {
        const double x = calc::parseFloat(text.toStdString());
        return x >= low && x < high;
    } catch (const calc::CalcError&) {
        return false;
    }
}

// The parsed odds are thrown away; what matters is that readOddsText does not throw. The text must
// also be at most 30 characters long.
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
bool readTick(const storage::ProfileFile& file, const QString& name, bool& ok, bool fallback = false)
{
    // The fallback serves only a key that is absent. A value that is present but not an integer
    // returns false whatever the fallback, and clears ok. As ok is never set back to true, one
    // flag can collect the outcome of several reads, provided the caller starts it as true. Any
    // integer other than 0 counts as ticked.
    const QString raw = file.readString(kSection, name, fallback ? QStringLiteral("1") : QStringLiteral("0"));
    const std::optional<int> value = storage::parseProfileInteger(raw);
    ok = ok && value.has_value();
    return value.value_or(0) != 0;
}

// A key that came with lay bets: written when it is not its default, or when
// the file has it already (it would otherwise stay at a value now gone).
void writeNewKey(storage::ProfileFile& file, const QString& name, const QString& value, const QString& fallback)
{
    // Getting this marker back means that the key is absent, which an empty text could not show,
    // since an empty value may really be stored. Take a row saved with Lay as 1 and then unticked:
    // the value is now the default, but the key exists, so 0 is written over it. Otherwise the row
    // would load as a lay again.
    const QString absent = QStringLiteral("\x01");
    if (value != fallback || file.readString(kSection, name, absent) != absent)
        file.writeString(kSection, name, value);
}

QString tickText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

} // namespace

// Only the shown rows are written, along with their number. Keys of higher rows may stay in the
// file from an earlier save, but loadSettings stops at the stored count and does not read them.
void MultiwayWindow::saveSettings(storage::ProfileFile& file) const
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // The inner rectangle: before the window is shown its frame is unknown,
    // so a frame position read back would creep by the caption's height.
    const QRect place = geometry();
    // Stored relative to the screen's work area. The subtraction is done in 64 bits so that it
    // cannot overflow before boundedCoordinate limits it. Without a screen the area is a null
    // rectangle at 0, 0, and the coordinates go in unshifted.
    file.writeInteger(kSection, QStringLiteral("Top"), boundedCoordinate(qint64(place.top()) - area.top()));
    file.writeInteger(kSection, QStringLiteral("Left"), boundedCoordinate(qint64(place.left()) - area.left()));
    file.writeInteger(kSection, QStringLiteral("Rows"), rowCount_);
    file.writeString(kSection, QStringLiteral("Investment"), ui_->MW_Investment->text());
    file.writeString(kSection, QStringLiteral("Step"), ui_->MW_StepBox->currentText());
    // The last argument of each writeNewKey call must equal the fallback loadSettings uses for
    // that key. A default is usually left out of the file, so if the two differed, an untouched
    // setting would come back changed. This one is ticked by default; the other ticks written this
    // way are not.
    writeNewKey(file, QStringLiteral("AllOutcomes"), tickText(ui_->MW_AllOutcomes->isChecked()), tickText(true));
    writeNewKey(file, QStringLiteral("LayShift"), ui_->MW_LayShift->text(), QStringLiteral("0"));
    writeNewKey(file, QStringLiteral("Target"), ui_->MW_Target->text(), QString());
    writeNewKey(file, QStringLiteral("BaseCurrency"), ui_->MW_BaseCurrency->text(), QStringLiteral("USD"));
    writeNewKey(file, QStringLiteral("PaidRounding"), tickText(ui_->MW_PaidRounding->isChecked()), tickText(false));
    writeNewKey(file, QStringLiteral("OddsFormat"), QString::number(ui_->MW_OddsFormat->currentIndex()), QStringLiteral("0"));
    // A cover tick that is disabled is saved as unticked, even if its box still shows a check.
    for (size_t k = 0; k < covers_.size(); ++k)
        writeNewKey(file, key("Cover", static_cast<int>(k)), tickText(covers_[k]->isEnabled() && covers_[k]->isChecked()),
            tickText(false));
    for (int i = 0; i < rowCount_; ++i) {
        const Row& row = rows_[static_cast<size_t>(i)];
        const bool kept = row.kept();
        file.writeString(kSection, key("Text", i), row.text->text());
        file.writeString(kSection, key("Odds", i), row.odds->text());
        file.writeString(kSection, key("Comm", i), row.comm->text());
        file.writeBool(kSection, key("Fixed", i), row.fixed->isChecked());
        file.writeBool(kSection, key("Free", i), row.freeBet->isChecked());
        // Only a kept stake is the user's; the others are worked out.
        file.writeString(kSection, key("Stake", i), kept ? row.stake->text() : QString());
        writeNewKey(file, key("On", i), row.on->text(), QString());
        writeNewKey(file, key("Lay", i), tickText(row.lay->isChecked()), tickText(false));
        writeNewKey(file, key("FreeReturned", i), tickText(row.freeReturned->isChecked()), tickText(false));
        writeNewKey(file, key("Currency", i), row.currency->text(), QString());
        writeNewKey(file, key("Rate", i), row.rate->text(), QString());
        writeNewKey(file, key("RowStep", i), row.step->text(), QString());
        writeNewKey(file, key("Max", i), row.max->text(), QString());
        writeNewKey(file, key("Min", i), row.min->text(), QString());
        // Saved from the row's own bookmakerName, not from the text in the box; loading sets both.
        writeNewKey(file, key("Bookmaker", i), row.bookmakerName, QString());
        writeNewKey(file, key("Nearest", i), tickText(row.nearest->isChecked()), tickText(false));
    }
}

void MultiwayWindow::loadSettings(const storage::ProfileFile& file)
{
    // The row count is settled before any row is read, since the loop over the rows runs to
    // rowCount_. A file without the key gives 3 rows, and a number outside the limits is brought
    // to the nearer one.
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
    // Investment and step are cut to length, not refused, and are not reported in the note if they
    // make no sense.
    ui_->MW_Investment->setText(oneLine(file.readString(kSection, QStringLiteral("Investment"), QStringLiteral("100")), 12));
    ui_->MW_StepBox->setEditText(oneLine(file.readString(kSection, QStringLiteral("Step"), QStringLiteral("1")), 10));
    bool allOk = true;
    const bool allOutcomes = readTick(file, QStringLiteral("AllOutcomes"), allOk, true);
    // An unreadable tick comes back from readTick as false, which is the wrong default here, so
    // allOk decides: garbage in the file leaves the box ticked.
    ui_->MW_AllOutcomes->setChecked(allOk ? allOutcomes : true);
    // A shift that does not read is no shift.
    const QString shift = file.readString(kSection, QStringLiteral("LayShift"), QStringLiteral("0"));
    // Four characters are enough for "-100", the longest shift in range. Anything longer skips
    // toInt, leaves shiftOk false and ends as "0". A good value is written back from the number,
    // so "007" shows as "7".
    bool shiftOk = false;
    const int shiftValue = shift.size() <= 4 ? shift.toInt(&shiftOk) : 0;
    ui_->MW_LayShift->setText(shiftOk && shiftValue >= -100 && shiftValue <= 100 ? QString::number(shiftValue)
                                                                                 : QStringLiteral("0"));

    // Texts the fields check when they are used; here only their shape.
    auto shortText = [&](const QString& name, const QString& fallback, qsizetype longest) {
        // Refuses a text that is too long instead of cutting it, since a shortened currency or
        // target would be a different one: a base currency of "EURO" falls back to USD and does
        // not become "EUR".
        const QString text = file.readString(kSection, name, fallback);
        return text.size() <= longest && asOneLine(text) == text ? text : fallback;
    };
    ui_->MW_Target->setText(shortText(QStringLiteral("Target"), QString(), 13));
    ui_->MW_BaseCurrency->setText(shortText(QStringLiteral("BaseCurrency"), QStringLiteral("USD"), 3));
    bool optionsOk = true;
    // optionsOk is not looked at afterwards, because an unreadable tick already returns false and
    // unticked is the default.
    ui_->MW_PaidRounding->setChecked(readTick(file, QStringLiteral("PaidRounding"), optionsOk));
    // An index below 0 or at count() and beyond falls back to 0; setting -1 would leave the box
    // with nothing selected.
    const std::optional<int> format = storage::parseProfileInteger(file.readString(kSection, QStringLiteral("OddsFormat"), QStringLiteral("0")));
    ui_->MW_OddsFormat->setCurrentIndex(format && *format >= 0 && *format < ui_->MW_OddsFormat->count() ? *format : 0);
    // Must come before the loop, which runs over whatever covers_ holds. It asks for the row limit
    // plus one, not the loaded row count, so the stored ticks read do not depend on how many rows
    // this file has.
    ensureCoverTicks(kMaxRows + 1);
    for (size_t k = 0; k < covers_.size(); ++k) {
        bool coverOk = true;
        const bool on = readTick(file, key("Cover", static_cast<int>(k)), coverOk);
        covers_[k]->setChecked(coverOk && on);
    }

    // unread collects rows given up whole, badRows the rows that lost single fields. The counters
    // and flags below only choose the wording of the note.
    QStringList unread;
    QStringList badRows;
    qsizetype badFields = 0;
    bool badPlural = false;
    bool badTick = false;
    bool badText = false;
    for (int i = 0; i < rowCount_; ++i) {
        Row& row = rows_[static_cast<size_t>(i)];
        // The kind of bet decides what the odds and the stake mean: a row
        // whose kind does not read starts empty.
        bool kindOk = true;
        const bool freeBet = readTick(file, key("Free", i), kindOk);
        const bool lay = readTick(file, key("Lay", i), kindOk);
        const bool freeReturned = readTick(file, key("FreeReturned", i), kindOk);
        // All three reads share kindOk, so one bad value is enough to fail the row. Kinds that
        // contradict each other fail it too: Free3 and Lay3 both at 1 clear row 3 and list it as
        // unread, even though each reads well alone.
        kindOk = kindOk && !(freeBet && freeReturned) && !(lay && (freeBet || freeReturned));
        if (!kindOk) {
            clearRow(i);
            unread << QString::number(i + 1);
            continue;
        }
        // Any other field that does not read starts empty on its own.
        QStringList bad;
        bool anyText = false;
        // Reads one field under the key name and, if its check fails, notes it under the word said
        // for the message. An empty or absent text passes without being checked, since a blank
        // field is a valid input. A refused text is replaced by an empty one, never by a corrected
        // value.
        auto field = [&](const char* name, const char* said, auto reads) {
            const QString text = file.readString(kSection, key(name, i), QString());
            if (text.isEmpty() || reads(text))
                return text;
            bad << QString::fromLatin1(said);
            anyText = true;
            return QString();
        };
        // Unlike field, this leaves anyText alone, so the note can tell a lost text from a lost
        // tick.
        auto tick = [&](const char* name, const char* said) {
            bool ok = true;
            const bool on = readTick(file, key(name, i), ok);
            if (!ok)
                bad << QString::fromLatin1(said);
            return ok && on;
        };
        // Descriptions have no wrong form, so these two are only cut to length and made one line;
        // they never appear in the note.
        const QString text = oneLine(file.readString(kSection, key("Text", i), QStringLiteral("Outcome ") + QString::number(i + 1)), kLongestDescription);
        const QString on = oneLine(file.readString(kSection, key("On", i), QString()), kLongestDescription);
        const QString odds = field("Odds", "odds", [](const QString& t) { return readsAsOdds(t); });
        const QString comm = field("Comm", "commission", [](const QString& t) { return t.size() <= 10 && readsAsNumber(t, 0, 100); });
        const bool fixed = tick("Fixed", "Fixed tick");
        // The number is checked through bareAmount, but the field receives the text just as it was
        // stored. The length limit applies to the stored text too.
        const QString stake = field("Stake", "stake", [](const QString& t) {
            return t.size() <= 15 && readsAsNumber(MultiwayEdit::bareAmount(t), 0, 1e9);
        });
        const QString currency = field("Currency", "currency", [](const QString& t) { return t.size() <= 3 && asOneLine(t) == t; });
        const QString rate = field("Rate", "rate", [](const QString& t) { return t.size() <= 12 && readsAsNumber(t, 0, 1e7); });
        const QString rowStep = field("RowStep", "step", [](const QString& t) { return t.size() <= 12 && readsAsNumber(t, 0, 1e8); });
        const QString most = field("Max", "maximum", [](const QString& t) { return t.size() <= 15 && readsAsNumber(t, 0, 1e10); });
        const QString least = field("Min", "minimum", [](const QString& t) { return t.size() <= 15 && readsAsNumber(t, 0, 1e10); });
        const bool nearest = tick("Nearest", "Near tick");
        const QString bookmaker = oneLine(file.readString(kSection, key("Bookmaker", i), QString()), storage::kLongestAccountName).trimmed();
        // The widgets are filled only once all the row's values have been read and checked. The
        // stake goes in after the Lay, Fixed and free ticks, in the same order as in
        // takeMarketRows.
        row.text->setText(text);
        row.odds->setText(odds);
        row.comm->setText(comm);
        row.on->setText(on);
        row.lay->setChecked(lay);
        row.fixed->setChecked(fixed);
        row.freeBet->setChecked(freeBet);
        row.freeReturned->setChecked(freeReturned);
        row.stake->setText(stake);
        row.currency->setText(currency);
        row.rate->setText(rate);
        row.step->setText(rowStep);
        row.max->setText(most);
        row.min->setText(least);
        row.bookmakerName = bookmaker;
        // The row has only a name at this point; findSavedAccounts runs once, after the loop, when
        // all the names are in place.
        row.account.reset();
        row.bookmaker->setEditText(bookmaker);
        row.nearest->setChecked(nearest);
        // Brings the free ticks' enabled state and the stake's tooltip in line with the loaded Lay
        // tick. It unticks nothing here, as a row that is both lay and free has already been
        // turned away.
        updateRowTicks(row);
        if (bad.isEmpty())
            continue;
        badFields += bad.size();
        // "Odds" takes a plural verb even as the only lost field: "row 2's odds could not be read
        // and start empty", but "row 2's stake could not be read and starts empty".
        badPlural = badPlural || bad.contains(QStringLiteral("odds"));
        badTick = badTick || bad.contains(QStringLiteral("Fixed tick")) || bad.contains(QStringLiteral("Near tick"));
        badText = badText || anyText;
        badRows << QStringLiteral("row ") + QString::number(i + 1) + QStringLiteral("'s ") + bad.join(QStringLiteral(" and "));
    }
    QStringList notes;
    if (!badRows.isEmpty()) {
        QString names = badRows.back();
        // Joins all but the last with commas and the last with "and": "row 1's odds, row 2's stake
        // and row 4's rate".
        if (badRows.size() > 1)
            names = QStringList(badRows.mid(0, badRows.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names;
        // Only texts lost gives "empty", only ticks lost gives "unticked", and a mixture gives
        // "empty or unticked". The wording covers all the listed rows together.
        const QString state = !badTick ? QStringLiteral("empty")
            : badText                  ? QStringLiteral("empty or unticked")
                                       : QStringLiteral("unticked");
        notes << QStringLiteral("Saved ") + names + QStringLiteral(" could not be read and ")
                + (badPlural || badFields > 1 ? QStringLiteral("start ") : QStringLiteral("starts ")) + state
                + (badRows.size() > 1 ? QStringLiteral("; the rest of each row is kept.") : QStringLiteral("; the rest of the row is kept."));
    }
    // Put in front, so that rows lost whole are named before those that lost single fields.
    if (!unread.isEmpty())
        notes.prepend(unread.size() == 1
                ? QStringLiteral("Saved row ") + unread.front() + QStringLiteral(" could not be read and starts empty.")
                : QStringLiteral("Saved rows ") + unread.join(QStringLiteral(", ")) + QStringLiteral(" could not be read and start empty."));
    // With nothing to report, note_ and noteIsProblem_ keep the values they had.
    if (!notes.isEmpty()) {
        note_ = notes.join(QLatin1Char(' '));
        noteIsProblem_ = true;
    }

    findSavedAccounts();

    // INT_MIN stands for a missing key. Both coordinates must be there, or storedPlace_ stays as
    // it was and placing the window falls through to its next choice. The pair holds left first
    // and top second, the order in which placeOnMainWindowScreen takes it apart.
    const int top = file.readInteger(kSection, QStringLiteral("Top"), INT_MIN);
    const int left = file.readInteger(kSection, QStringLiteral("Left"), INT_MIN);
    if (top != INT_MIN && left != INT_MIN)
        storedPlace_ = {left, top};
}
