#include "trade_blocks.h"

#include <cstring>
#include <functional>

#include "market/odds_formats.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <openssl/evp.h>

namespace storage {

namespace {

const QByteArray kSeparator(75, '=');

__extension__ typedef __int128 Wide;

// The bounds within which the settlement's 128-bit arithmetic is exact:
// stake × price numerator × (100 × commission denominator) stays below
// 2^127, and stake × price × rate fits in 64 bits.
constexpr qint64 kMaxStakeCents = 1'000'000'000'000LL; // $10,000,000,000.00
constexpr int kMaxPrice = 1'000'000;
constexpr int kMaxPricePlaces = 12;
constexpr int kMaxCommissionPlaces = 6;
constexpr int kMaxRate = 1'000'000;
constexpr int kMaxRatePlaces = 12;
constexpr qint64 kMaxWinningsCents = 1'000'000'000'000'000'000LL;

struct Exactly {
    Wide numerator = 0;
    Wide denominator = 1;
    // The least whole number not below it.
    Wide ceiling() const { return (numerator + denominator - 1) / denominator; }
};

// A plain decimal ("2.1") or a fraction ("21/11") exactly; nothing past
// maxPlaces decimals or beyond 10^12 in a fraction's parts.
std::optional<Exactly> readExactly(const QString& text, int maxPlaces)
{
    if (text.isEmpty() || text.size() > 40)
        return std::nullopt;
    const auto digitsOf = [](QStringView digits, Wide* value) {
        if (digits.isEmpty() || digits.size() > 19)
            return false;
        *value = 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            *value = *value * 10 + (c.unicode() - '0');
        }
        return true;
    };
    Exactly e;
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash >= 0) {
        if (!digitsOf(QStringView(text).left(slash), &e.numerator) || !digitsOf(QStringView(text).mid(slash + 1), &e.denominator)
            || e.denominator == 0 || e.numerator > 1'000'000'000'000LL || e.denominator > 1'000'000'000'000LL)
            return std::nullopt;
        return e;
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? QStringView(text) : QStringView(text).left(point);
    const QStringView places = point < 0 ? QStringView() : QStringView(text).mid(point + 1);
    Wide fraction = 0;
    if (places.size() > maxPlaces || !digitsOf(whole, &e.numerator) || (point >= 0 && !digitsOf(places, &fraction)))
        return std::nullopt;
    for (qsizetype i = 0; i < places.size(); ++i) {
        e.numerator *= 10;
        e.denominator *= 10;
    }
    e.numerator += fraction;
    return e;
}

// Why the leg's figures cannot be kept, empty when they can; bounds as
// above.
QString outOfRange(const LegRecord& leg, const QString& commissionText, const QString& rateText)
{
    if (leg.stakeCents < 0)
        return QStringLiteral("the stake %1 is below zero").arg(leg.stakeText);
    const qint64 stake = leg.stakeCents;
    if (stake > kMaxStakeCents)
        return QStringLiteral("the stake %1 is beyond what Brelkin can settle").arg(leg.stakeText);
    // A decimal price, 1 or more: what the settlement can use.
    if (leg.priceExact.isEmpty())
        return QStringLiteral("the price %1 cannot be read").arg(leg.priceText);
    const auto exact = readExactly(leg.priceExact, kMaxPricePlaces);
    if (!exact || exact->numerator > Wide(kMaxPrice) * exact->denominator || exact->numerator < exact->denominator)
        return QStringLiteral("the price %1 is out of range").arg(leg.priceText);
    const Wide price = std::max<Wide>(1, exact->ceiling());
    if (!commissionText.isEmpty()) {
        if (leg.commission.isEmpty())
            return QStringLiteral("the commission %1% cannot be read").arg(commissionText);
        const auto exact = readExactly(leg.commission, kMaxCommissionPlaces);
        if (!exact || exact->numerator > 100 * exact->denominator)
            return QStringLiteral("the commission %1% is out of range").arg(commissionText);
    }
    Wide rate = 1;
    if (!rateText.isEmpty()) {
        const auto exact = readExactly(leg.rate, kMaxRatePlaces);
        if (leg.rate.isEmpty() || !exact || exact->numerator == 0 || exact->numerator > Wide(kMaxRate) * exact->denominator)
            return QStringLiteral("the rate %1 is out of range").arg(rateText);
        rate = std::max<Wide>(1, exact->ceiling());
    }
    if (Wide(stake) * price * rate > kMaxWinningsCents)
        return QStringLiteral("the stake %1 at %2 is beyond what Brelkin can settle").arg(leg.stakeText, leg.priceText);
    return {};
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A date's or time's numbers: runs of digits, any script's.
int digitRuns(QByteArrayView part)
{
    bool ascii = true;
    for (const char c : part)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (!ascii) {
        static const QRegularExpression number(QStringLiteral(R"(\d+)"));
        int count = 0;
        for (auto it = number.globalMatch(QString::fromUtf8(part)); it.hasNext(); it.next())
            ++count;
        return count;
    }
    int count = 0;
    bool inRun = false;
    for (const char c : part) {
        const bool digit = c >= '0' && c <= '9';
        count += digit && !inRun ? 1 : 0;
        inRun = digit;
    }
    return count;
}

// Its length as a QString holds it: UTF-16 code units.
qsizetype textLength(QByteArrayView part)
{
    qsizetype length = 0;
    for (const char c : part) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            length += b >= 0xF0 ? 2 : 1;
    }
    return length;
}

// The last date read, as a log's blocks share their day.
QDate readDateText(const QString& text);

QDate readDate(const QString& text)
{
    const QLocale system = QLocale::system();
    const auto usable = [](QDate date) {
        // Two-digit years are read as 19xx; no trade is that old.
        if (date.isValid() && date.year() < 1970)
            date = date.addYears(100);
        return date;
    };
    for (const QDate date : {system.toDate(text, QLocale::ShortFormat), QLocale::c().toDate(text, QLocale::ShortFormat),
             QDate::fromString(text, Qt::ISODate)})
        if (date.isValid())
            return usable(date);
    for (const char* format : {"d MMM yyyy", "dd/MM/yyyy", "M/d/yy", "dd.MM.yy", "dd.MM.yyyy", "d/M/yy"})
        if (const QDate date = QLocale::c().toDate(text, QString::fromLatin1(format)); date.isValid())
            return usable(date);
    return {};
}

QDate readDateText(const QString& text)
{
    thread_local QString lastText;
    thread_local QDate lastDate;
    if (text != lastText) {
        lastDate = readDate(text);
        lastText = text;
    }
    return lastDate;
}

QTime readTime(const QString& text)
{
    // The writer's usual "21:07:00" (or "9:07:00") read at once; other
    // forms tried one after the other, in the order they are preferred.
    const qsizetype hourDigits = text.size() - 6;
    if ((hourDigits == 1 || hourDigits == 2) && text[hourDigits] == QLatin1Char(':') && text[hourDigits + 3] == QLatin1Char(':')) {
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (qsizetype i = 0, part = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char(':')) {
                ++part;
                continue;
            }
            digits = digits && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9');
            parts[part] = parts[part] * 10 + (text[i].unicode() - '0');
        }
        if (digits && QTime::isValid(parts[0], parts[1], parts[2]))
            return QTime(parts[0], parts[1], parts[2]);
    }
    const QLocale system = QLocale::system();
    const std::function<QTime()> tries[] = {[&] { return QTime::fromString(text, QStringLiteral("HH:mm:ss")); },
        [&] { return QTime::fromString(text, QStringLiteral("H:mm:ss")); },
        [&] { return system.toTime(text, QLocale::LongFormat); }, [&] { return system.toTime(text, QLocale::ShortFormat); },
        [&] { return QLocale::c().toTime(text, QStringLiteral("h:mm:ss AP")); },
        [&] { return QLocale::c().toTime(text, QStringLiteral("h:mm:ss ap")); }};
    for (const auto& read : tries)
        if (const QTime time = read(); time.isValid())
            return time;
    return {};
}

// The exact decimal price of a price as typed, with the form it was read
// in when not its own ("0.95 Hong Kong"): a plain decimal, or "n/d" where
// the decimals never end; empty when it does not read.
QString exactPriceText(const QString& typed)
{
    static const std::pair<const char*, calc::OddsFormat> forms[] = {{" Hong Kong", calc::OddsFormat::HongKong},
        {" Malay", calc::OddsFormat::Malay}, {" Indonesian", calc::OddsFormat::Indonesian},
        {" Probability", calc::OddsFormat::Probability}, {" Decimal", calc::OddsFormat::Decimal},
        {" American", calc::OddsFormat::American}, {" Fractional", calc::OddsFormat::Fractional}};
    calc::OddsFormat format = calc::OddsFormat::Auto;
    QString text = typed;
    for (const auto& [name, form] : forms)
        if (text.endsWith(QLatin1String(name))) {
            text.chop(static_cast<qsizetype>(std::strlen(name)));
            format = form;
        }
    if (text.size() > 40)
        return {};
    try {
        const calc::Exact price = calc::readPriceAs(text.toStdString(), format);
        mpz_class den = price.get_den();
        while (mpz_divisible_ui_p(den.get_mpz_t(), 2))
            den /= 2;
        while (mpz_divisible_ui_p(den.get_mpz_t(), 5))
            den /= 5;
        if (den == 1 && mpz_sizeinbase(price.get_den_mpz_t(), 10) <= 12) {
            // Ends in decimals: as a plain decimal.
            std::string digits = calc::formatExactFixed(price, 12);
            while (digits.back() == '0')
                digits.pop_back();
            if (digits.back() == '.')
                digits.pop_back();
            return QString::fromStdString(digits);
        }
        return QString::fromStdString(price.get_num().get_str() + "/" + price.get_den().get_str());
    } catch (const std::exception&) {
        return {};
    }
}

// "desc - Odds:x - Bet:y - Ret:z - Profit:p - Profit:q notes", the
// description padded; the greedy first group lets a description hold
// " - Odds:" itself. Money may carry a currency's code and a space
// ("CHF 50.00").
const QRegularExpression& legPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(.*) - Odds:(\S*) *- Bet:((?:\p{Lu}{2,4} )?\S*) *- Ret:((?:\p{Lu}{2,4} )?\S*) *)"
        R"(- Profit:((?:\p{Lu}{2,4} )?\S*) *- Profit:(\S*) ?(.*)$)"));
    return pattern;
}

// A leg's line read; nothing when the line is no leg, and nothing with
// refused set when it is one whose figures cannot be kept.
std::optional<LegRecord> readLeg(const QString& line, QString* refused)
{
    if (!line.contains(QLatin1String(" - Odds:")))
        return std::nullopt;
    const QRegularExpressionMatch m = legPattern().match(line);
    if (!m.hasMatch())
        return std::nullopt;
    LegRecord leg;
    QString description = m.captured(1);
    while (description.endsWith(QLatin1Char(' ')))
        description.chop(1);
    leg.description = description;
    leg.outcome = description;
    leg.priceText = m.captured(2);
    leg.priceExact = plainDecimal(leg.priceText);
    leg.stakeText = m.captured(3);
    const std::optional<qint64> stake = amountCents(leg.stakeText, &leg.currency);
    if (!stake) {
        *refused = QStringLiteral("the stake \"%1\" cannot be read").arg(leg.stakeText);
        return std::nullopt;
    }
    leg.stakeCents = *stake;
    QString notes = m.captured(7);
    // The row's account ends the line; its name is nothing else's note,
    // whatever it holds.
    static const QRegularExpression account(QStringLiteral(R"(^(.*)(?:^|\s)- Bookmaker: (.*)$)"));
    if (notes.contains(QLatin1StringView("- Bookmaker: "))) {
        if (const QRegularExpressionMatch b = account.match(notes); b.hasMatch()) {
            leg.bookmaker = b.captured(2).trimmed();
            notes = b.captured(1);
        }
    }
    // Each note is looked for only where its words are: most legs have
    // none, and a match costs more than the search.
    const auto matchIn = [&notes](const QRegularExpression& pattern, QLatin1StringView words) {
        return notes.contains(words) ? pattern.match(notes) : QRegularExpressionMatch();
    };
    static const QRegularExpression commission(QStringLiteral(R"(- Commsn\.?: *([^%\s]*)%)"));
    const QRegularExpressionMatch c = matchIn(commission, QLatin1StringView("- Commsn"));
    const QString commissionText = c.hasMatch() ? c.captured(1) : QString();
    if (c.hasMatch())
        leg.commission = plainDecimal(commissionText);
    // The multi-way window's "on" text runs to the next note it writes.
    static const QRegularExpression on(QStringLiteral(
        R"((?:^|\s)- On: (.*?)(?= - (?:Price: |Commsn|Currency: |Step: |Max: |Paid to |Lay, liability|Free bet|Fixed)|$))"));
    // A price typed in another form than its label ("-110" shown as
    // 1.9091): the price as typed, and exactly.
    static const QRegularExpression typed(QStringLiteral(
        R"((?:^|\s)- Price: (.*?)(?= - (?:On: |Commsn|Currency: |Step: |Max: |Paid to |Lay, liability|Free bet|Fixed)|$))"));
    if (const QRegularExpressionMatch t = matchIn(typed, QLatin1StringView("- Price: ")); t.hasMatch()) {
        if (const QString exact = exactPriceText(t.captured(1).trimmed()); !exact.isEmpty()) {
            leg.priceText = t.captured(1).trimmed();
            leg.priceExact = exact;
        }
    }
    const QRegularExpressionMatch o = matchIn(on, QLatin1StringView("- On: "));
    if (o.hasMatch() && !o.captured(1).trimmed().isEmpty())
        leg.outcome = o.captured(1).trimmed();
    // A row in a currency of its own: its amounts carry its sign or code,
    // and the rate turns them into the base currency.
    static const QRegularExpression currency(QStringLiteral(R"((?:^|\s)- Currency: (\S+) at (\S+))"));
    const QRegularExpressionMatch r = matchIn(currency, QLatin1StringView("- Currency: "));
    const QString rateText = r.hasMatch() ? r.captured(2) : QString();
    if (r.hasMatch()) {
        leg.currency = r.captured(1);
        leg.rate = plainDecimal(rateText);
    }
    if (notes.contains(QLatin1String("- Lay, liability")))
        leg.side = QStringLiteral("lay");
    if (notes.contains(QLatin1String("- Free bet")))
        leg.kind = QStringLiteral("free bet");
    leg.stakeReturned = notes.contains(QLatin1String("- Free bet, stake returned"));
    leg.fixed = notes.contains(QLatin1String("- Fixed"));
    // Only a trade paid as bookmakers round makes this count (see below).
    if (notes.contains(QLatin1String("- Paid to the nearest cent")))
        leg.paid = PaidRounding::Nearest;
    if (const QString why = outOfRange(leg, commissionText, rateText); !why.isEmpty()) {
        *refused = why;
        return std::nullopt;
    }
    return leg;
}

} // namespace

QString plainDecimal(QString text)
{
    text = text.trimmed();
    static const QRegularExpression number(QStringLiteral(R"(^(\d+)(?:[.,](\d*))?$)"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return {};
    QString whole = m.captured(1);
    QString fraction = m.captured(2);
    while (whole.size() > 1 && whole.front() == QLatin1Char('0'))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

std::optional<qint64> amountCents(const QString& text, QString* currency)
{
    static const QRegularExpression amount(QStringLiteral(R"(^\s*([^\d\s.,-]*)\s*(-?)(\d{1,15})(?:[.,](\d{0,2}))?\s*$)"));
    const QRegularExpressionMatch m = amount.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    if (currency)
        *currency = m.captured(1);
    const QString cents = (m.captured(4) + QStringLiteral("00")).left(2);
    const qint64 value = m.captured(3).toLongLong() * 100 + cents.toLongLong();
    return m.captured(2).isEmpty() ? value : -value;
}

std::optional<TradeRecord> parseTradeBlock(const QByteArray& block, QString* why, int* whyLine)
{
    const auto fail = [why, whyLine](const QString& reason, int line = 0) -> std::optional<TradeRecord> {
        if (why)
            *why = reason;
        if (whyLine)
            *whyLine = line;
        return std::nullopt;
    };
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(block);
    if (decoder.hasError())
        return fail(QStringLiteral("not UTF-8 text"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // An empty line, the header, the entry's lines, the separator and the
    // nothing after its line break.
    if (lines.size() < 4 || !lines.front().isEmpty() || !lines.back().isEmpty()
        || lines[lines.size() - 2] != QString::fromLatin1(kSeparator))
        return fail(QStringLiteral("not a block of the trade log"));
    lines.removeFirst();
    lines.removeLast();
    lines.removeLast();
    // The entry ends with a line break of its own.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        return fail(QStringLiteral("no header line"));

    const QString header = lines.takeFirst();
    const qsizetype dateEnd = header.indexOf(QLatin1String(" - "));
    const qsizetype timeEnd = dateEnd < 0 ? -1 : header.indexOf(QLatin1String(" - "), dateEnd + 3);
    if (timeEnd < 0)
        return fail(QStringLiteral("no date and time"));
    TradeRecord trade;
    trade.block = block;
    trade.dateText = header.left(dateEnd);
    trade.timeText = header.mid(dateEnd + 3, timeEnd - dateEnd - 3);
    trade.title = header.mid(timeEnd + 3);
    const QDate date = readDateText(trade.dateText);
    if (date.isValid()) {
        const QTime time = readTime(trade.timeText);
        trade.savedAt = QDateTime(date, time.isValid() ? time : QTime(0, 0));
    }
    trade.note = lines.join(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        QString refused;
        if (const auto leg = readLeg(line, &refused))
            trade.legs << *leg;
        else if (!refused.isEmpty())
            return fail(refused, static_cast<int>(i) + 3); // after the empty line and the header
        // The multi-way window leaves out the arbitrage percentage where it
        // means nothing (lays, lines): its summary then starts at the total.
        else if (line.startsWith(QLatin1String("Arbs: ")) || line.startsWith(QLatin1String("Total: ")))
            trade.summary = line;
        else if (line.startsWith(QLatin1String("- Offer: ")) && trade.offer.isEmpty())
            trade.offer = line.mid(9).trimmed();
    }
    const bool paid = !trade.legs.isEmpty() && lines.contains(QLatin1String("Returns as paid, rounded to the cent"));
    for (LegRecord& leg : trade.legs)
        leg.paid = !paid ? PaidRounding::None : leg.paid == PaidRounding::Nearest ? PaidRounding::Nearest : PaidRounding::Down;
    // A comment is no offer, whatever its lines say.
    if (trade.legs.isEmpty())
        trade.offer.clear();
    if (trade.legs.isEmpty())
        trade.window = QStringLiteral("comment");
    else if (trade.summary.contains(QLatin1String("Total: ")) || trade.legs.size() != 2)
        trade.window = QStringLiteral("multi-way");
    else
        trade.window = QStringLiteral("two-way");
    return trade;
}

bool isBlockHeader(QByteArrayView line)
{
    const qsizetype dateEnd = line.indexOf(QByteArrayView(" - "));
    const qsizetype timeEnd = dateEnd < 0 ? -1 : line.indexOf(QByteArrayView(" - "), dateEnd + 3);
    if (timeEnd < 0)
        return false;
    const QByteArrayView date = line.first(dateEnd);
    const QByteArrayView time = line.sliced(dateEnd + 3, timeEnd - dateEnd - 3);
    return textLength(date) <= 40 && textLength(time) <= 40 && digitRuns(date) >= 2 && digitRuns(time) >= 3;
}

QByteArrayView keyLine(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    return line;
}

QByteArray sha256(QByteArrayView bytes)
{
    // Fetched once: a lookup by name at each digest costs more than the
    // digest of a block.
    static EVP_MD* const digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    QByteArray hash(32, Qt::Uninitialized);
    unsigned int size = 0;
    if (!digest || EVP_Digest(bytes.data(), static_cast<size_t>(bytes.size()), reinterpret_cast<unsigned char*>(hash.data()), &size,
                       digest, nullptr) != 1 || size != 32)
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return hash;
}

qint64 headKey(QByteArrayView keyedLine)
{
    const QByteArray hash = sha256(keyedLine);
    qint64 head = 0;
    std::memcpy(&head, hash.constData(), sizeof head);
    return head;
}

BlockKey blockKey(QByteArrayView block)
{
    if (block.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        block = block.sliced(3);
    QList<QByteArrayView> lines;
    for (qsizetype pos = 0; pos < block.size();) {
        qsizetype end = pos;
        while (end < block.size() && block[end] != '\n' && block[end] != '\r')
            ++end;
        lines << keyLine(block.sliced(pos, end - pos));
        if (end < block.size() && block[end] == '\r' && end + 1 < block.size() && block[end + 1] == '\n')
            ++end;
        pos = end + 1;
    }
    qsizetype first = 0, last = lines.size();
    while (first < last && lines[first].isEmpty())
        ++first;
    while (last > first && lines[last - 1].isEmpty())
        --last;
    BlockKey key;
    // The lines gathered and hashed at once: each addData costs more than
    // a short line's bytes.
    QByteArray keyed;
    keyed.reserve(block.size());
    for (qsizetype i = first; i < last; ++i) {
        keyed.append(lines[i]);
        keyed.append('\n');
    }
    key.key = sha256(keyed);
    key.head = first < last ? headKey(lines[first]) : 0;
    key.lines = static_cast<int>(last - first);
    return key;
}

QList<LogPiece> splitTradeLog(const QByteArray& log)
{
    // The log's lines, each without its line end.
    struct Line {
        qsizetype start, next;
        QByteArray text;
    };
    QList<Line> lines;
    for (qsizetype pos = 0; pos < log.size();) {
        qsizetype end = log.indexOf('\n', pos);
        const qsizetype next = end < 0 ? log.size() : end + 1;
        if (end < 0)
            end = log.size();
        QByteArray text = log.mid(pos, end - pos);
        if (end < log.size() && text.endsWith('\r'))
            text.chop(1);
        lines << Line{pos, next, std::move(text)};
        pos = next;
    }
    // A block ends at a separator line that the writer put there: the
    // log's end follows, or the next block's empty line and its header.
    // A note's lines may look like anything but a header after them.
    const auto endsBlock = [&](qsizetype i) {
        if (lines[i].text != kSeparator || lines[i].next == lines[i].start + lines[i].text.size())
            return false; // no line end: the log ends in a block being written
        if (i + 1 == lines.size())
            return true;
        return lines[i + 1].text.isEmpty() && (i + 2 == lines.size() || isBlockHeader(lines[i + 2].text));
    };
    QList<LogPiece> pieces;
    qsizetype start = 0;
    int startLine = 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!endsBlock(i))
            continue;
        pieces << LogPiece{log.mid(start, lines[i].next - start), startLine};
        start = lines[i].next;
        startLine = static_cast<int>(i) + 2;
    }
    if (start < log.size())
        pieces << LogPiece{log.mid(start), startLine};
    return pieces;
}

} // namespace storage
