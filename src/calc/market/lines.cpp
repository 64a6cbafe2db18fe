/*
 * Turns a typed betting line such as "home -1" into a Line, settles it against a score, and sorts
 * scores into classes that settle a whole set of lines alike. readLine squeezes the text, takes
 * the side word off the front and leaves the number to readPoints; what they cannot read goes to
 * refuse, which throws CalcError. settleLine and classifyScores both settle through settleHalves,
 * which counts in integer quarters of a goal and halves of the stake. classifyScores then names
 * each class by the goal differences and totals found in it.
 */
#include "lines.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "calc_error.h"

namespace calc {

namespace {

// These bounds also keep the grid in classifyScores small, since its width grows with the largest
// line.
constexpr int kMostHandicap = 20; // goals either way
constexpr int kMostTotal = 30;

// Drops blanks and lowers ASCII capitals, so the parser sees "Draw (Home -1)" as "draw(home-1)".
// The unsigned char matters: isspace and tolower are undefined for negative values.
std::string squeezed(std::string_view text)
{
    std::string s;
    for (const unsigned char c : text)
        if (!std::isspace(c))
            s += static_cast<char>(std::tolower(c));
    return s;
}

// Never returns, so callers need no code after it. They pass the text as typed, not the squeezed
// form, so the message quotes what was entered.
[[noreturn]] void refuse(std::string_view text, const std::string& why)
{
    throw CalcError("'" + std::string(text) + "' is not a line: " + why);
}

// Takes the first word that fits off the front of s, so a longer word must stand before its own
// beginning: with "h" ahead of "home", "home-1" would leave "ome-1".
bool takeWord(std::string& s, std::initializer_list<const char*> words)
{
    for (const char* w : words) {
        const std::string word(w);
        if (s.rfind(word, 0) == 0) {
            s.erase(0, word.size());
            return true;
        }
    }
    return false;
}

// A number of goals in quarters: "2.5", "-0.25", "+1", or the quarter
// pair "-0.5,-1" (the line between them).
Exact readPoints(std::string_view original, const std::string& s, bool signedLine)
{
    auto one = [&](const std::string& part) {
        if (part.empty())
            refuse(original, "a number of goals is missing");
        size_t i = 0;
        bool negative = false;
        if (part[0] == '+' || part[0] == '-') {
            if (!signedLine)
                refuse(original, "a goal total has no sign");
            negative = part[0] == '-';
            i = 1;
        }
        const std::optional<Exact> read = plainDecimal(std::string_view(part).substr(i), 8);
        if (!read)
            refuse(original, "'" + part + "' is not a number of goals");
        Exact value = *read;
        if (negative)
            value = -value;
        // A fraction in lowest terms is whole when its denominator is 1: 2.5 * 4 is 10 and passes,
        // 2.3 * 4 is 46/5 and is refused.
        const Exact quarters = value * 4;
        if (quarters.get_den() != 1)
            refuse(original, "lines go in quarters of a goal");
        return value;
    };
    const size_t comma = s.find(',');
    if (comma == std::string::npos)
        return one(s);
    const Exact a = one(s.substr(0, comma));
    const Exact b = one(s.substr(comma + 1));
    // The two must lie half a goal apart and each be a whole or half line. "-0.5,-1" passes and
    // gives -0.75; "0.25,0.75" is half a goal apart too, but 0.25 * 2 is not whole.
    if (abs(Exact(a - b)) != Exact(1, 2) || Exact(a * 2).get_den() != 1)
        refuse(original, "a quarter line is two half-goal neighbours, such as \"-0.5,-1\"");
    return (a + b) / 2;
}

std::string plural(int n) { return n == 1 ? " goal" : " goals"; }

// lo and hi are sizes of a win, both positive, for either side. top stands for itself and all
// wider margins, so a run that reaches it has no upper end.
std::string side(bool home, int lo, int hi, int top)
{
    const std::string who = home ? "Home by " : "Away by ";
    if (hi >= top)
        return who + std::to_string(lo) + " or more";
    if (lo == hi)
        return who + std::to_string(lo);
    if (hi == lo + 1)
        return who + std::to_string(lo) + " or " + std::to_string(hi);
    return who + std::to_string(lo) + " to " + std::to_string(hi);
}

// Differences (home - away) as runs, the widest home win first.
std::string nameDifferences(const std::set<int>& diffs, int top)
{
    std::vector<std::string> parts;
    std::vector<int> sorted(diffs.rbegin(), diffs.rend());
    size_t i = 0;
    while (i < sorted.size()) {
        // A run goes on while the differences fall by one and keep the same sign, so a draw is
        // always a part of its own: 0, -1, -2, -3 with top 3 gives "Draw or Away by 1 or more".
        size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] - 1 && (sorted[j + 1] > 0) == (sorted[i] > 0)
            && (sorted[j + 1] < 0) == (sorted[i] < 0))
            ++j;
        const int hi = sorted[i], lo = sorted[j];
        if (hi == 0)
            parts.push_back("Draw");
        else if (hi > 0)
            parts.push_back(side(true, lo, hi, top));
        else
            parts.push_back(side(false, -hi, -lo, top));
        i = j + 1;
    }
    // A win by either side alike reads as one.
    const bool symmetric = !diffs.count(0)
        && std::all_of(diffs.begin(), diffs.end(), [&](int d) { return diffs.count(-d) == 1; });
    // Two parts mean one run on each side, and the symmetry makes them equal, so the home text
    // without its eight letters "Home by " serves for both. {2, 1, -1, -2} with top 2 reads
    // "Either side by 1 or more".
    if (symmetric && parts.size() == 2 && parts[0].rfind("Home by ", 0) == 0)
        return "Either side by " + parts[0].substr(8);
    std::string name;
    for (size_t k = 0; k < parts.size(); ++k)
        name += (k == 0 ? "" : k + 1 == parts.size() ? " or " : ", ") + parts[k];
    return name;
}

// Totals as runs, fewest first; where every score of the class has one
// parity of total (a draw's is even) a run steps over the other.
std::string nameTotals(const std::set<int>& totals, int top, bool oneParity)
{
    std::vector<std::string> parts;
    std::vector<int> sorted(totals.begin(), totals.end());
    const int stride = oneParity ? 2 : 1;
    size_t i = 0;
    while (i < sorted.size()) {
        size_t j = i;
        // The second test joins the top value, which stands for every total from there on and may
        // break the stride. A draw over 3.5 goals has top 5 and the totals 4 and 5, where 5 stands
        // for 6, 8 and so on: 4 + 2 reaches past 5, so the run reads "4 goals or more".
        while (j + 1 < sorted.size() && (sorted[j + 1] == sorted[j] + stride || (sorted[j + 1] == top && sorted[j] + stride >= top)))
            ++j;
        const int lo = sorted[i], hi = sorted[j];
        if (hi >= top)
            parts.push_back(std::to_string(lo) + plural(lo) + " or more");
        else if (lo == hi)
            parts.push_back(std::to_string(lo) + plural(lo));
        else if (j == i + 1)
            parts.push_back(std::to_string(lo) + " or " + std::to_string(hi) + " goals");
        else
            parts.push_back(std::to_string(lo) + " to " + std::to_string(hi) + " goals");
        i = j + 1;
    }
    std::string name;
    for (size_t k = 0; k < parts.size(); ++k)
        name += (k == 0 ? "" : k + 1 == parts.size() ? " or " : ", ") + parts[k];
    return name;
}

bool onDifference(const Line& line) { return line.kind != Line::Kind::Total; }

} // namespace

bool looksLikeLine(std::string_view text)
{
    // A quick screen that does not throw; readLine may still refuse what passes. "over" passes
    // with no number after it, while "hotel" fails, because an "o" follows the "h" that was taken.
    std::string s = squeezed(text);
    if (s == "1x" || s == "x2" || s == "12")
        return true;
    return takeWord(s, {"home", "away", "over", "under", "draw", "h", "a", "o", "u"})
        && (s.empty() || s[0] == '+' || s[0] == '-' || s[0] == '(' || s[0] == '.' || std::isdigit(static_cast<unsigned char>(s[0])));
}

Line readLine(std::string_view text)
{
    std::string s = squeezed(text);
    Line line;
    if (s.empty())
        refuse(text, "it is empty");
    // Tested before the side words, as a double chance has no number to read and "x2" would
    // otherwise be taken for a draw with something after it.
    if (s == "1x" || s == "x2" || s == "12") {
        line.kind = Line::Kind::DoubleChance;
        line.chance = s == "1x" ? "1X" : s == "x2" ? "X2" : "12";
        return line;
    }
    const std::string threeWay = "(3-way)";
    // Must come before the plain "draw" below, which would take the word and then refuse the rest.
    // "draw(home-1)" leaves "-1)", and without the bracket "-1" is the home team's handicap.
    if (takeWord(s, {"draw(home", "draw(h"})) {
        if (s.empty() || s.back() != ')')
            refuse(text, "a European handicap's draw is written \"draw (home -1)\"");
        s.pop_back();
        line.kind = Line::Kind::EuropeanHandicap;
        line.side = Line::Side::Draw;
        line.points = readPoints(text, s, true);
    } else if (takeWord(s, {"home", "h"})) {
        line.side = Line::Side::Home;
    } else if (takeWord(s, {"away", "a"})) {
        line.side = Line::Side::Away;
    } else if (takeWord(s, {"draw", "x"})) {
        line.side = Line::Side::Draw;
        if (!s.empty())
            refuse(text, "a draw takes no line (for a European handicap write \"draw (home -1)\")");
        return line;
    } else if (takeWord(s, {"over", "o"})) {
        line.side = Line::Side::Over;
        line.kind = Line::Kind::Total;
    } else if (takeWord(s, {"under", "u"})) {
        line.side = Line::Side::Under;
        line.kind = Line::Kind::Total;
    } else {
        refuse(text, "it names no side (home, draw, away), total (over, under) or double chance (1X, X2, 12)");
    }
    if (line.kind == Line::Kind::EuropeanHandicap) {
        // set above
    } else if (line.kind == Line::Kind::Total) {
        line.points = readPoints(text, s, false);
        // Quarter steps make 0.25 the smallest line above 0. Totals return here, so the handicap
        // limit further down does not touch them.
        if (!(line.points > 0 && line.points <= kMostTotal))
            refuse(text, "a goal line is from 0.25 to " + std::to_string(kMostTotal));
        return line;
    } else if (s.empty()) {
        return line; // the match result
    } else if (s.size() > threeWay.size() && s.compare(s.size() - threeWay.size(), threeWay.size(), threeWay) == 0) {
        s.erase(s.size() - threeWay.size());
        line.kind = Line::Kind::EuropeanHandicap;
        line.points = readPoints(text, s, true);
        // Written on its own side; kept as the home team's handicap.
        if (line.side == Line::Side::Away)
            line.points = -line.points;
    } else {
        line.kind = Line::Kind::Handicap;
        line.points = readPoints(text, s, true);
    }
    if (abs(line.points) > kMostHandicap)
        refuse(text, "a handicap is at most " + std::to_string(kMostHandicap) + " goals either way");
    // A draw needs the margin to come out at exactly 0, which a half or quarter line can never
    // give.
    if (line.kind == Line::Kind::EuropeanHandicap && line.points.get_den() != 1)
        refuse(text, "a European handicap is a whole number of goals");
    return line;
}

namespace {

// Halves of the stake won and lost (0 to 2 each), in integers: a score is
// settled thousands of times as a market is classified.
struct Halves {
    // won + lost is at most 2, and what is missing from 2 is stake returned.
    int won = 0, lost = 0;
};

// A margin in quarters of a goal: whole and half lines settle at once, a
// quarter line half on each neighbouring half or whole line.
Halves settleQuarters(int m4)
{
    // A margin of exactly 0 adds to neither side: that share of the stake comes back.
    auto one = [](int m, int share, Halves& h) {
        if (m > 0)
            h.won += share;
        else if (m < 0)
            h.lost += share;
    };
    Halves h;
    // An even count is a whole or half line and takes both halves at once. An odd one is split:
    // over 2.75 with three goals gives 12 - 11 = 1, so one half settles at 0 and comes back and
    // the other at 2 and wins. The test also holds for negative margins, since -1 % 2 is -1, not
    // 0.
    if (m4 % 2 == 0) {
        one(m4, 2, h);
    } else {
        one(m4 - 1, 1, h);
        one(m4 + 1, 1, h);
    }
    return h;
}

Halves settleHalves(const Line& line, int quarters, int homeGoals, int awayGoals)
{
    const int diff = homeGoals - awayGoals;
    const int total = homeGoals + awayGoals;
    auto whole = [](bool wins) { return wins ? Halves{2, 0} : Halves{0, 2}; };
    switch (line.kind) {
    case Line::Kind::Result:
        return whole(line.side == Line::Side::Home ? diff > 0 : line.side == Line::Side::Away ? diff < 0 : diff == 0);
    case Line::Kind::DoubleChance:
        return whole(line.chance == "1X" ? diff >= 0 : line.chance == "X2" ? diff <= 0 : diff != 0);
    case Line::Kind::Handicap:
        // The points belong to the side backed, so the difference is turned to that side's view
        // first. Away +0.5 at 0-0 gives 0 + 2 and wins.
        return settleQuarters(4 * (line.side == Line::Side::Home ? diff : -diff) + quarters);
    case Line::Kind::Total:
        return settleQuarters(line.side == Line::Side::Over ? 4 * total - quarters : quarters - 4 * total);
    case Line::Kind::EuropeanHandicap: {
        // Always from the home side, as readLine stores the points. For -1 at 2-1 this is 4 - 4 =
        // 0, so the draw wins and both teams lose.
        const int margin = 4 * diff + quarters;
        return whole(line.side == Line::Side::Home ? margin > 0 : line.side == Line::Side::Away ? margin < 0 : margin == 0);
    }
    }
    return {};
}

// Lines hold at most a few dozen goals, so their quarters fit an int.
int quartersOf(const Line& line) { return static_cast<int>(Exact(line.points * 4).get_num().get_si()); }

// May give 2/2 or 0/2, which GMP does not reduce by itself. Callers must canonicalize before the
// fractions are compared or used in arithmetic.
Settlement asSettlement(Halves h) { return {Exact(h.won, 2), Exact(h.lost, 2)}; }

} // namespace

Settlement settleLine(const Line& line, int homeGoals, int awayGoals)
{
    Settlement s = asSettlement(settleHalves(line, quartersOf(line), homeGoals, awayGoals));
    s.won.canonicalize();
    s.lost.canonicalize();
    return s;
}

ScoreClasses classifyScores(const std::vector<Line>& lines)
{
    // Every result changes within these bounds, so a grid of scores this
    // wide meets every class, and its edges stand for all beyond.
    int reachD = 1, reachT = 1;
    for (const Line& line : lines) {
        // The whole goals of the line plus two, so that values on both sides of it are met: 2.5
        // gives 4, and totals of 3 and 4 both lie above the line.
        const int goals = static_cast<int>(Exact(abs(line.points)).get_d()) + 2;
        (line.kind == Line::Kind::Total ? reachT : reachD) = std::max(line.kind == Line::Kind::Total ? reachT : reachD, goals);
    }
    const bool byDiff = std::any_of(lines.begin(), lines.end(), onDifference);
    const bool byTotal = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return !onDifference(l); });
    // Wide enough for the largest difference to occur together with totals up to reachT and
    // beyond.
    const int grid = reachD + reachT + 2;
    struct Class {
        std::string results; // won and lost halves of each line
        std::set<int> diffs, totals;
        std::set<int> parities; // of the scores' totals
    };
    // Worked out once per line, so the loop over the scores stays in integers.
    std::vector<int> quarters;
    for (const Line& line : lines)
        quarters.push_back(quartersOf(line));
    std::vector<Class> classes;
    std::map<std::string, size_t> index;
    // Two characters per line, the halves won and lost. Scores with equal codes settle every line
    // alike and fall into one class. The values are raw 0 to 2, so the code can hold null
    // characters and is not text to print.
    std::string code(2 * lines.size(), '\0');
    for (int h = 0; h <= grid; ++h)
        for (int a = 0; a <= grid; ++a) {
            for (size_t l = 0; l < lines.size(); ++l) {
                const Halves r = settleHalves(lines[l], quarters[l], h, a);
                code[2 * l] = static_cast<char>(r.won);
                code[2 * l + 1] = static_cast<char>(r.lost);
            }
            auto [it, added] = index.emplace(code, classes.size());
            if (added)
                classes.push_back({code, {}, {}, {}});
            // Taken after the push_back, which may move the classes in memory.
            Class& c = classes[it->second];
            c.diffs.insert(std::clamp(h - a, -reachD, reachD));
            c.totals.insert(std::min(h + a, reachT));
            // Parity comes from the real total, not the clamped one, where reachT stands for odd
            // and even totals alike.
            c.parities.insert((h + a) % 2);
        }
    // Where a class holds every difference (or total) the grid allows,
    // that side says nothing about it.
    std::vector<size_t> order(classes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    auto key = [&](size_t i) {
        // Sorts by the widest home win first and then by the fewest goals. For over 2.5 alone both
        // classes reach the same difference, so "0 to 2 goals" comes before "3 goals or more".
        return std::make_pair(-*classes[i].diffs.rbegin(), *classes[i].totals.begin());
    };
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return key(x) < key(y); });
    ScoreClasses out;
    out.settlements.assign(lines.size(), {});
    for (size_t i : order) {
        const Class& c = classes[i];
        std::string name;
        // A part is named only if some line depends on it. With no lines at all, every score falls
        // into one class with an empty name.
        if (byDiff)
            name = nameDifferences(c.diffs, reachD);
        if (byTotal)
            name += (name.empty() ? "" : " and ") + nameTotals(c.totals, reachT, c.parities.size() == 1);
        out.names.push_back(name);
        // settlements[l][k] belongs to line l and names[k], so both must be filled in the same
        // pass over order.
        for (size_t l = 0; l < lines.size(); ++l) {
            Settlement r = asSettlement({c.results[2 * l], c.results[2 * l + 1]});
            r.won.canonicalize();
            r.lost.canonicalize();
            out.settlements[l].push_back(std::move(r));
        }
    }
    return out;
}

} // namespace calc
