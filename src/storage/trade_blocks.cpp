#include "trade_blocks.h"

#include <cstring>

#include "market/odds_formats.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

namespace storage {

namespace {

const QByteArray kSeparator(75, '=');

QDate readDate(const QString& text)
{
    const QLocale system = QLocale::system();
    QList<QDate> tries = {system.toDate(text, QLocale::ShortFormat), QLocale::c().toDate(text, QLocale::ShortFormat),
        QDate::fromString(text, Qt::ISODate)};
    for (const char* format : {"d MMM yyyy", "dd/MM/yyyy", "M/d/yy", "dd.MM.yy", "dd.MM.yyyy", "d/M/yy"})
        tries << QLocale::c().toDate(text, QString::fromLatin1(format));
    for (QDate date : tries) {
        if (!date.isValid())
            continue;
        // Two-digit years are read as 19xx; no trade is that old.
        if (date.year() < 1970)
            date = date.addYears(100);
        return date;
    }
    return {};
}

QTime readTime(const QString& text)
{
    const QLocale system = QLocale::system();
    for (const QTime time : {QTime::fromString(text, QStringLiteral("HH:mm:ss")),
             QTime::fromString(text, QStringLiteral("H:mm:ss")), system.toTime(text, QLocale::LongFormat),
             system.toTime(text, QLocale::ShortFormat), QLocale::c().toTime(text, QStringLiteral("h:mm:ss AP")),
             QLocale::c().toTime(text, QStringLiteral("h:mm:ss ap"))})
        if (time.isValid())
            return time;
    return {};
}

// "date - time - title" as the writer formats them in any locale: a date
// of two numbers or more (day, month, year), a time of three or more
// (hour, minute, second); the title is the user's.
bool isBlockHeader(const QByteArray& line)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(line);
    const qsizetype dateEnd = text.indexOf(QLatin1String(" - "));
    const qsizetype timeEnd = dateEnd < 0 ? -1 : text.indexOf(QLatin1String(" - "), dateEnd + 3);
    if (timeEnd < 0)
        return false;
    static const QRegularExpression number(QStringLiteral(R"(\d+)"));
    const auto numbers = [](const QString& part) {
        qsizetype count = 0;
        for (auto it = number.globalMatch(part); it.hasNext(); it.next())
            ++count;
        return count;
    };
    const QString date = text.left(dateEnd);
    const QString time = text.mid(dateEnd + 3, timeEnd - dateEnd - 3);
    return date.size() <= 40 && time.size() <= 40 && numbers(date) >= 2 && numbers(time) >= 3;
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

std::optional<LegRecord> readLeg(const QString& line)
{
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
    leg.stakeCents = amountCents(leg.stakeText, &leg.currency).value_or(0);
    const QString notes = m.captured(7);
    static const QRegularExpression commission(QStringLiteral(R"(- Commsn\.?: *([^%\s]*)%)"));
    const QRegularExpressionMatch c = commission.match(notes);
    if (c.hasMatch())
        leg.commission = plainDecimal(c.captured(1));
    // The multi-way window's "on" text runs to the next note it writes.
    static const QRegularExpression on(QStringLiteral(
        R"((?:^|\s)- On: (.*?)(?= - (?:Price: |Commsn|Currency: |Step: |Max: |Paid to |Lay, liability|Free bet|Fixed)|$))"));
    // A price typed in another form than its label ("-110" shown as
    // 1.9091): the price as typed, and exactly.
    static const QRegularExpression typed(QStringLiteral(
        R"((?:^|\s)- Price: (.*?)(?= - (?:On: |Commsn|Currency: |Step: |Max: |Paid to |Lay, liability|Free bet|Fixed)|$))"));
    if (const QRegularExpressionMatch t = typed.match(notes); t.hasMatch()) {
        if (const QString exact = exactPriceText(t.captured(1).trimmed()); !exact.isEmpty()) {
            leg.priceText = t.captured(1).trimmed();
            leg.priceExact = exact;
        }
    }
    const QRegularExpressionMatch o = on.match(notes);
    if (o.hasMatch() && !o.captured(1).trimmed().isEmpty())
        leg.outcome = o.captured(1).trimmed();
    // A row in a currency of its own: its amounts carry its sign or code,
    // and the rate turns them into the base currency.
    static const QRegularExpression currency(QStringLiteral(R"((?:^|\s)- Currency: (\S+) at (\S+))"));
    const QRegularExpressionMatch r = currency.match(notes);
    if (r.hasMatch() && !plainDecimal(r.captured(2)).isEmpty()) {
        leg.currency = r.captured(1);
        leg.rate = plainDecimal(r.captured(2));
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

std::optional<TradeRecord> parseTradeBlock(const QByteArray& block, QString* why)
{
    const auto fail = [why](const QString& reason) -> std::optional<TradeRecord> {
        if (why)
            *why = reason;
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
    const QDate date = readDate(trade.dateText);
    if (date.isValid())
        trade.savedAt = QDateTime(date, readTime(trade.timeText).isValid() ? readTime(trade.timeText) : QTime(0, 0));
    trade.note = lines.join(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (const auto leg = readLeg(line))
            trade.legs << *leg;
        // The multi-way window leaves out the arbitrage percentage where it
        // means nothing (lays, lines): its summary then starts at the total.
        else if (line.startsWith(QLatin1String("Arbs: ")) || line.startsWith(QLatin1String("Total: ")))
            trade.summary = line;
    }
    const bool paid = !trade.legs.isEmpty() && lines.contains(QLatin1String("Returns as paid, rounded to the cent"));
    for (LegRecord& leg : trade.legs)
        leg.paid = !paid ? PaidRounding::None : leg.paid == PaidRounding::Nearest ? PaidRounding::Nearest : PaidRounding::Down;
    if (trade.legs.isEmpty())
        trade.window = QStringLiteral("comment");
    else if (trade.summary.contains(QLatin1String("Total: ")) || trade.legs.size() != 2)
        trade.window = QStringLiteral("multi-way");
    else
        trade.window = QStringLiteral("two-way");
    return trade;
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
