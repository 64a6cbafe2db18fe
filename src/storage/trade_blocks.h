#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The blocks of TradeLog.txt read back as data: what the history keeps of
// each saved trade or comment.
namespace storage {

// How a bookmaker pays a leg's winnings: as worked out, or rounded to the
// cent (down, or to the nearest cent for a leg marked so) as the
// multi-way window's trade says ("Returns as paid, rounded to the cent").
enum class PaidRounding { None, Down, Nearest };

struct LegRecord {
    QString description;
    QString outcome;       // the outcome or line the leg backs; the description when no other is known
    QString side = QStringLiteral("back"); // "back" or "lay"
    QString priceText;     // as the window showed it
    QString priceExact;    // the same as a plain decimal ("2.1"), empty when not a number
    QString commission;    // percent as a plain decimal, empty for none
    QString kind = QStringLiteral("money"); // "money" or "free bet"
    bool stakeReturned = false; // a free bet whose win pays its stake too
    bool fixed = false;
    QString stakeText;
    qint64 stakeCents = 0;
    // The leg's currency: its code where the row names one ("- Currency:
    // EUR at 1.08"), else the sign written before the amount, such as "$".
    QString currency;
    QString rate;          // base units per unit of the leg's currency; empty for the base itself
    PaidRounding paid = PaidRounding::None;
    // The account the row names (" - Bookmaker: NAME" at the line's end);
    // empty for none.
    QString bookmaker;
};

struct TradeRecord {
    QDateTime savedAt;     // invalid when the block's date could not be read
    QString dateText, timeText;
    QString title;
    QString note;          // the lines under the title, joined by "\n"
    QString summary;       // the "Arbs: ..." line
    QString window;        // "two-way", "multi-way" or "comment"
    QString offer;         // the Offers window's job ("- Offer: Qualifying bet"); empty for none
    QList<LegRecord> legs;
    QByteArray block;      // exactly as appended to the log
};

// A block as tradeLogBlock writes it, read back; nothing (and why) when
// it is not one. whyLine is then the line of the block at fault, counted
// from 1 at the block's first line, or 0 for the block as a whole. A
// leg whose stake, price, commission or rate does not read, or lies
// beyond what the settlement can work out exactly, is refused.
std::optional<TradeRecord> parseTradeBlock(const QByteArray& block, QString* why = nullptr, int* whyLine = nullptr);

// What a block is known by, whatever an editor's re-save did to it: its
// lines without their line ends (CR LF, LF or CR), trailing spaces and
// tabs or a leading UTF-8 byte order mark, and without the blank lines
// at its ends.
struct BlockKey {
    QByteArray key;  // SHA-256 of those lines, each followed by "\n"
    qint64 head = 0; // of its first line alone, to look the block up at a block start
    int lines = 0;
};
BlockKey blockKey(QByteArrayView block);
// SHA-256 of bytes, as QCryptographicHash gives it, with the processor's
// own instructions where it has them: a block's keys are worked out at
// every save and for every block of an import.
QByteArray sha256(QByteArrayView bytes);
// A line as the key takes it: no line end, no trailing spaces or tabs.
QByteArrayView keyLine(QByteArrayView line);
qint64 headKey(QByteArrayView keyedLine);

// "date - time - title" as the writer formats them in any locale: a date
// of two numbers or more (day, month, year), a time of three or more
// (hour, minute, second); the title is the user's.
bool isBlockHeader(QByteArrayView line);

// A trade log cut into its blocks, each ending with its separator line.
// A block ends only where the writer ends one: at a separator line
// followed by the log's end, or by an empty line and a "date - time -"
// header. A note's own separator lines, with or without an empty line
// after them, stay in its block.
struct LogPiece {
    QByteArray bytes;
    int firstLine = 1; // where it starts in the file, counted from 1
};
QList<LogPiece> splitTradeLog(const QByteArray& log);

// "2.10" -> "2.1", "3" -> "3"; empty when text is not a plain decimal.
QString plainDecimal(QString text);
// "$49.40" -> 4940 with currency "$", "CHF 50.00" -> 5000 with "CHF";
// nothing for a text that is no amount.
std::optional<qint64> amountCents(const QString& text, QString* currency = nullptr);

} // namespace storage
