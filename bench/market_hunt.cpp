// Hunts for markets of the market engine that take long, by family:
// random markets of each kind a bettor meets, timed by the CPU of a forked
// child (a busy machine does not count, and a child that runs past the cap
// is ended and reported "over cap"). Each market is timed in parts, as the
// multi-way window runs them:
//   best      bestWholeStakes alone
//   best+5    bestWholeAlternatives for five (the best and the next four)
//   target    stakesForTarget at the market's step (a click with a target)
//   key       stakesForTarget in cents (the split at each key with a target)
//   split     splitBets (the split at each key without one)
// With a target, best and best+5 are searched at the money the target
// needs, as the window lists the alternatives there.
//
//   market_hunt [seconds] [seed] [family] [cap ms]
//   market_hunt again "<market as printed>" [family] [cap ms]
//   market_hunt issue [cap ms]
//   market_hunt families
// "issue" is no hunt but the fixed markets (twelve prices of 12.0000012,
// three rows pasted with many digits, ...), each timed once. The market's
// text is read as hunt_market.h says.
//
// Bounds: best 10 ms up to $999,999.99 and 100 ms at $10M (lines 50 and
// 200 ms, paid 100 ms); best+5 50 ms more than best; target and key as
// best; split 1 ms.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "hunt_cap.h"
#include "hunt_market.h"
#include "market/market_split.h"
#include "market/whole_stakes.h"

using namespace calc;

namespace {

std::mt19937_64 random64;

double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random64); }
int below(int n) { return static_cast<int>(random64() % static_cast<unsigned>(n)); }
bool chance(double p) { return uniform(0, 1) < p; }

std::string decimals(double x, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, x);
    return text;
}

// A price with the given decimals, never at or below 1.
std::string priceText(double x, int places)
{
    const double least = 1 + std::pow(10.0, -places);
    return decimals(std::max(x, least), places);
}

std::string bet(bool lay, int outcome, const std::string& price, const std::string& comm = "0", const std::string& marks = "")
{
    return std::string(lay ? "L" : "B") + std::to_string(outcome) + "@" + price + "/" + comm + marks;
}

std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : " ") + w;
    return out;
}

// ---- The markets of the first hunts (as before, one generator each) ----

const char* const kLineTexts[] = {"home -0.25", "away +0.25", "home -0.75", "away +0.75", "home 0", "away 0", "over 2.5", "under 2.5",
    "over 2.25", "under 2.25", "over 2.75", "under 2.75", "home -1.5", "away +1.5", "1X", "X2", "12", "home", "draw", "away"};

std::string lineWord(const std::string& line, const std::string& price)
{
    std::string text = line;
    std::replace(text.begin(), text.end(), ' ', '_');
    return "B[" + text + "]@" + price + "/0";
}

std::string firstLines()
{
    const size_t rows = 2 + random64() % 11;
    std::vector<std::string> lines;
    std::vector<long> prices;
    for (size_t i = 0; i < rows; ++i) {
        lines.emplace_back(kLineTexts[random64() % 20]);
        prices.push_back(140 + static_cast<long>(random64() % 300));
    }
    std::vector<std::string> words;
    for (size_t i = 0; i < rows; ++i)
        words.push_back(lineWord(lines[i], decimals(static_cast<double>(prices[i]) / 100, 2)));
    return joined(words);
}

// Random markets of 2 to 12 bets on 2 to 7 outcomes near an arbitrage.
std::string firstMixed()
{
    const int outcomes = 2 + below(6);
    const int bets = 2 + below(11);
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += (w = 0.5 + static_cast<double>(random64() % 1000) / 100);
    std::vector<std::string> words{"outcomes=" + std::to_string(outcomes)};
    for (int b = 0; b < bets; ++b) {
        const int outcome = b < outcomes ? b : below(outcomes);
        const double fair = sum / weight[static_cast<size_t>(outcome)];
        const bool isLay = b >= outcomes && random64() % 2;
        const double edge = static_cast<double>(random64() % 2001) / 1e5 * (random64() % 4 == 0 ? 1e-3 : 1);
        double odds = isLay ? fair * (1 - edge) : fair * (1 + edge);
        if (odds < 1.01)
            odds = 1.01;
        const long hundredths = static_cast<long>(odds * 100 + 0.5);
        const int comm = random64() % 3 == 0 ? static_cast<int>(random64() % 6) : 0;
        words.push_back(bet(isLay, outcome, decimals(static_cast<double>(hundredths) / 100, 2), std::to_string(comm)));
    }
    return joined(words);
}

// ---- Markets with ties ----

struct Ties {
    bool equal = false;      // some outcomes at exactly the same price
    bool commission = false; // some at prices equal only after commission
    bool currency = false;   // some at the same price in another currency
    bool alike = false;      // some outcomes with a second bet alike
};

const char* const kRates[] = {"1.08", "0.85", "1.1725", "0.9234", "1.25", "0.5"};
const char* const kCommissions[] = {"1", "2", "2.5", "3", "4", "5"};

// Twelve (or fewer) back bets, one on each outcome, an arbitrage of 0.001
// to 1 % (rounding may take it away), with ties. A commission tie pays
// (p - 1)(1 - c) on a price p with commission c and on a price of exactly
// 1 + (p - 1)(1 - c) without.
std::string thinTies(int outcomes, const Ties& ties)
{
    // Room for second bets within twelve rows.
    if (ties.alike && outcomes > 9)
        outcomes = 6 + below(4);
    const double edge = std::pow(10.0, -uniform(2, 5));
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (int o = 0; o < outcomes; ++o) {
        // A tie shares the weight of the outcome before it.
        const bool tie = o > 0 && (ties.equal || ties.commission || ties.currency) && chance(0.4);
        weight[static_cast<size_t>(o)] = tie ? weight[static_cast<size_t>(o - 1)] : uniform(0.5, 2);
        sum += weight[static_cast<size_t>(o)];
    }
    std::vector<std::string> words;
    std::string lastPrice, lastComm;
    for (int o = 0; o < outcomes; ++o) {
        const double fair = sum / weight[static_cast<size_t>(o)];
        const bool tie = o > 0 && weight[static_cast<size_t>(o)] == weight[static_cast<size_t>(o - 1)];
        std::string price = priceText(fair * (1 + edge), 2), comm = "0", marks;
        if (tie) {
            std::vector<int> kinds;
            if (ties.equal)
                kinds.push_back(0);
            if (ties.commission && lastComm != "0")
                kinds.push_back(1);
            if (ties.currency)
                kinds.push_back(2);
            const int kind = kinds.empty() ? 0 : kinds[static_cast<size_t>(below(static_cast<int>(kinds.size())))];
            if (kind == 0 || kind == 2) {
                price = lastPrice;
                comm = lastComm;
                if (kind == 2)
                    marks = std::string("*") + kRates[below(6)];
            } else {
                // Without commission, at the price the last pays after it.
                const Exact paid = 1 + (exactDecimal(lastPrice) - 1) * (1 - exactDecimal(lastComm) / 100);
                price = formatExactFixed(paid, 5);
                while (price.back() == '0')
                    price.pop_back();
                if (price.back() == '.')
                    price.pop_back();
            }
        } else if (ties.commission && chance(0.5)) {
            comm = kCommissions[below(6)];
            // The commission taken back into the price keeps the margin.
            const double c = std::stod(comm) / 100;
            price = priceText(1 + (fair * (1 + edge) - 1) / (1 - c), 2);
        }
        words.push_back(bet(false, o, price, comm, marks));
        if (ties.alike && words.size() + static_cast<size_t>(outcomes - o) <= 12 && chance(0.3)) {
            // A second bet on the outcome that pays alike: the same price,
            // or the same in another currency.
            const std::string otherMarks = ties.currency && chance(0.5) ? std::string("*") + kRates[below(6)] : "";
            words.push_back(bet(false, o, price, comm, otherMarks));
        }
        lastPrice = price;
        lastComm = comm;
    }
    return joined(words);
}

// All outcomes at one price: 12.0000012 and its like, and prices with two
// to nine decimals just above the number of outcomes.
std::string allEqual()
{
    const int outcomes = chance(0.6) ? 12 : 2 + below(11);
    std::string price;
    if (chance(0.4)) {
        const int k = 5 + below(4);
        price = decimals(outcomes * (1 + std::pow(10.0, -k) * (1 + below(9))), k + 2);
    } else {
        const int places = 2 + below(8);
        price = priceText(outcomes * (1 + std::pow(10.0, -uniform(2, 7))), places);
        if (exactDecimal(price) <= outcomes)
            price = priceText(outcomes + std::pow(10.0, -places), places);
    }
    std::string comm = "0";
    if (chance(0.2)) {
        comm = kCommissions[below(6)];
        const double c = std::stod(comm) / 100;
        price = priceText(1 + (std::stod(price) - 1) / (1 - c), 4);
    }
    std::vector<std::string> words;
    for (int o = 0; o < outcomes; ++o)
        words.push_back(bet(false, o, price, comm));
    return joined(words);
}

// Twelve back bets on 2 to 6 outcomes, the bets on each outcome at one
// price and commission.
std::string severalAtOnePrice()
{
    const int outcomes = 2 + below(5);
    const double edge = std::pow(10.0, -uniform(2, 5));
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += w = uniform(0.5, 2);
    std::vector<std::string> prices, comms;
    for (int o = 0; o < outcomes; ++o) {
        comms.emplace_back(chance(0.3) ? kCommissions[below(6)] : "0");
        const double c = std::stod(comms.back()) / 100;
        prices.push_back(priceText(1 + (sum / weight[static_cast<size_t>(o)] * (1 + edge) - 1) / (1 - c), 2));
    }
    std::vector<std::string> words;
    for (int i = 0; i < 12; ++i) {
        const int o = i < outcomes ? i : below(outcomes);
        words.push_back(bet(false, o, prices[static_cast<size_t>(o)], comms[static_cast<size_t>(o)]));
    }
    return joined(words);
}

// Twelve bets on 2 to 4 outcomes, backs and lays of each, several at one
// price: arbitrages of a back against a lay of one selection.
std::string backAndLay()
{
    const int outcomes = 2 + below(3);
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += w = uniform(0.5, 2);
    std::map<std::pair<int, bool>, std::vector<std::string>> quoted;
    std::vector<std::string> words{"outcomes=" + std::to_string(outcomes)};
    for (int i = 0; i < 12; ++i) {
        const int o = i < outcomes ? i : below(outcomes);
        const bool lay = i >= outcomes && chance(0.5);
        const double fair = sum / weight[static_cast<size_t>(o)];
        std::vector<std::string>& seen = quoted[{o, lay}];
        std::string price, comm;
        if (!seen.empty() && chance(0.5)) {
            const std::string& again = seen[static_cast<size_t>(below(static_cast<int>(seen.size())))];
            price = again.substr(0, again.find('/'));
            comm = again.substr(again.find('/') + 1);
        } else {
            const double edge = uniform(-0.01, 0.01);
            price = priceText(lay ? fair * (1 - edge) : fair * (1 + edge), 2);
            comm = lay ? (chance(0.5) ? "0" : chance(0.5) ? "2" : "5") : (chance(0.2) ? kCommissions[below(6)] : "0");
            seen.push_back(price + "/" + comm);
        }
        words.push_back(bet(lay, o, price, comm));
    }
    return joined(words);
}

// Prices with six to nine decimals, as pasted from a feed: a quarter are
// three rows of one short price and two very long ones.
std::string manyDigits()
{
    std::vector<std::string> words;
    if (chance(0.25)) {
        const double p1 = 1 + (1 + below(9)) * 1e-5;
        const double rest = 1 - 1 / p1;
        const double arbitrage = rest * uniform(0.05, 0.5);
        const double x = uniform(0.2, 0.8);
        words.push_back(bet(false, 0, decimals(p1, 5)));
        words.push_back(bet(false, 1, priceText(1 / ((rest - arbitrage) * x), 6)));
        words.push_back(bet(false, 2, priceText(1 / ((rest - arbitrage) * (1 - x)), 6)));
        return joined(words);
    }
    const int outcomes = 2 + below(11);
    const double edge = std::pow(10.0, -uniform(3, 7));
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += w = uniform(0.3, 3);
    for (int o = 0; o < outcomes; ++o)
        words.push_back(bet(false, o, priceText(sum / weight[static_cast<size_t>(o)] * (1 + edge), 6 + below(4)),
            chance(0.2) ? kCommissions[below(6)] : "0"));
    return joined(words);
}

// Twelve rows of Asian handicaps and goal totals: six pairs of the two
// sides of a line, priced near fair with a margin of -5 % to +0.5 %.
std::string twelveLines()
{
    const char* const pairs[][2] = {{"home -0.25", "away +0.25"}, {"home -0.75", "away +0.75"}, {"home 0", "away 0"},
        {"home -1.5", "away +1.5"}, {"home -1", "away +1"}, {"home +0.25", "away -0.25"}, {"home -1.25", "away +1.25"},
        {"over 2.5", "under 2.5"}, {"over 2.25", "under 2.25"}, {"over 2.75", "under 2.75"}, {"over 3", "under 3"},
        {"over 1.5", "under 1.5"}, {"over 3.5", "under 3.5"}, {"over 2", "under 2"}};
    std::vector<int> order(14);
    for (int i = 0; i < 14; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random64);
    std::vector<std::string> words;
    for (int k = 0; k < 6; ++k) {
        const double u = uniform(0.35, 0.65);
        const double margin = uniform(-0.05, 0.005);
        for (int side = 0; side < 2; ++side)
            words.push_back(lineWord(pairs[order[static_cast<size_t>(k)]][side],
                priceText(1 / ((side ? 1 - u : u) * (1 - margin)), 2)));
    }
    std::shuffle(words.begin(), words.end(), random64);
    return joined(words);
}

// Paid as bookmakers round, in two currencies: 2 to 6 outcomes, backs on
// each and more bets, a third of them in a second currency, some paid to
// the nearest cent.
std::string paidTwoCurrencies()
{
    const int outcomes = 2 + below(5);
    const int bets = outcomes + below(13 - outcomes);
    const std::string rate = kRates[below(6)];
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += w = uniform(0.5, 2);
    std::vector<std::string> words{"paid", "outcomes=" + std::to_string(outcomes)};
    for (int b = 0; b < bets; ++b) {
        const int o = b < outcomes ? b : below(outcomes);
        const bool lay = b >= outcomes && chance(0.3);
        const double edge = std::pow(10.0, -uniform(2, 4));
        const double fair = sum / weight[static_cast<size_t>(o)];
        std::string marks = chance(0.35) ? "*" + rate : "";
        if (chance(0.3))
            marks += "n";
        words.push_back(bet(lay, o, priceText(lay ? fair * (1 - edge) : fair * (1 + edge), 2),
            lay ? (chance(0.5) ? "2" : "0") : (chance(0.3) ? kCommissions[below(6)] : "0"), marks));
    }
    return joined(words);
}

// A target of $1 to $2,000, most often small.
std::string targetWord() { return "target=" + std::to_string(static_cast<int64_t>(std::pow(10.0, uniform(2, 5.3)))); }

// Back bets (and a lay or two) with one or two covered outcomes, maxima on
// one to three bets below their share of the split, and half the time a
// target.
std::string coversAndMaxima(int64_t investment)
{
    const int outcomes = 3 + below(10);
    const double edge = std::pow(10.0, -uniform(2, 4));
    std::vector<double> weight(static_cast<size_t>(outcomes));
    double sum = 0;
    for (double& w : weight)
        sum += w = uniform(0.5, 2);
    std::vector<std::string> words{"outcomes=" + std::to_string(outcomes)};
    std::string cover = "cover=" + std::to_string(below(outcomes));
    if (chance(0.4))
        cover += "," + std::to_string(below(outcomes));
    words.push_back(cover);
    if (chance(0.5))
        words.push_back(targetWord());
    const int bets = std::min(12, outcomes + below(3));
    int maxima = 1 + below(3);
    for (int b = 0; b < bets; ++b) {
        const int o = b < outcomes ? b : below(outcomes);
        const bool lay = b >= outcomes && chance(0.5);
        const double fair = sum / weight[static_cast<size_t>(o)];
        std::string marks;
        if (maxima > 0 && chance(0.3)) {
            --maxima;
            marks = "m" + std::to_string(static_cast<int64_t>(static_cast<double>(investment) / fair * uniform(0.2, 0.9)));
        }
        words.push_back(bet(lay, o, priceText(lay ? fair * (1 - edge) : fair * (1 + edge), 2), lay ? "2" : "0", marks));
    }
    return joined(words);
}

// ---- Families ----

enum class Bounds { Plain, Lines, Paid };

struct Combo {
    int64_t investment;
    int64_t step;
};

struct Family {
    const char* name;
    const char* about;
    Bounds bounds;
    std::vector<Combo> combos;
    std::function<std::string(const Combo&)> make; // the bets and any marks of the market
};

constexpr int64_t k999 = 99'999'900;
constexpr int64_t k10M = 1'000'000'000;

const std::vector<Family>& families()
{
    static const std::vector<Family> all = {
        {"mixed", "2 to 12 back and lay bets near an arbitrage", Bounds::Plain, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return firstMixed(); }},
        {"lines", "2 to 12 rows of handicaps, totals and double chances", Bounds::Lines, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return firstLines(); }},
        {"paid", "the mixed markets paid as bookmakers round", Bounds::Paid, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return "paid " + firstMixed(); }},
        {"equal", "every outcome at one price (12.0000012 and its like)", Bounds::Plain, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return allEqual(); }},
        {"someequal", "a thin back market with some prices equal", Bounds::Plain, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return thinTies(chance(0.7) ? 12 : 3 + below(9), {true, false, false, false}); }},
        {"commission", "a thin back market with prices equal, some only after commission", Bounds::Plain,
            {{k999, 100}, {k999, 5}, {k10M, 100}},
            [](const Combo&) { return thinTies(chance(0.7) ? 12 : 3 + below(9), {true, true, false, chance(0.3)}); }},
        {"currency", "a thin back market with prices equal only after a currency's rate", Bounds::Plain, {{k999, 100}, {k999, 5}},
            [](const Combo&) { return thinTies(chance(0.7) ? 12 : 3 + below(9), {chance(0.5), chance(0.5), true, chance(0.5)}); }},
        {"several", "twelve back bets on 2 to 6 outcomes, each outcome's at one price", Bounds::Plain, {{k999, 100}, {k10M, 100}},
            [](const Combo&) { return severalAtOnePrice(); }},
        {"digits", "prices pasted with six to nine decimals", Bounds::Plain, {{99'999'999, 1}, {k999, 100}},
            [](const Combo&) { return manyDigits(); }},
        {"cents", "the mixed markets in steps of $0.01 and $0.05", Bounds::Plain, {{k999, 1}, {k999, 5}},
            [](const Combo&) { return firstMixed(); }},
        {"10m", "mixed and thin tied markets at $10,000,000", Bounds::Plain, {{k10M, 100}},
            [](const Combo&) { return chance(0.5) ? firstMixed() : thinTies(12, {true, true, false, chance(0.3)}); }},
        {"target", "mixed and thin tied markets with a target of $1 to $2,000", Bounds::Plain, {{k999, 100}, {k999, 1}},
            [](const Combo&) {
                return targetWord() + " " + (chance(0.5) ? firstMixed() : thinTies(3 + below(10), {true, true, false, false}));
            }},
        {"covers", "covered outcomes, maxima and (half the time) a target", Bounds::Plain, {{k999, 1}},
            [](const Combo& c) { return coversAndMaxima(c.investment); }},
        {"lines12", "twelve rows of Asian handicaps and totals", Bounds::Lines, {{k999, 1}, {k10M, 1}},
            [](const Combo&) { return twelveLines(); }},
        {"paid2", "paid as bookmakers round, in two currencies", Bounds::Paid, {{k999, 5}},
            [](const Combo&) { return paidTwoCurrencies(); }},
        {"backlay", "backs and lays of 2 to 4 outcomes, several at one price", Bounds::Plain, {{k999, 100}, {k999, 1}},
            [](const Combo&) { return backAndLay(); }},
    };
    return all;
}

std::string twelve(const std::string& price)
{
    std::vector<std::string> words;
    for (int o = 0; o < 12; ++o)
        words.push_back(bet(false, o, price));
    return joined(words);
}

// The markets the issue names, each timed once.
struct Fixed {
    const char* name;
    Bounds bounds;
    std::string text;
};
const std::vector<Fixed>& fixedMarkets()
{
    static const std::vector<Fixed> all = {
        {"twelve equal prices 12.0000012, $999,999 in $1", Bounds::Plain, "inv=99999900 step=100 " + twelve("12.0000012")},
        {"twelve equal prices 12.0000012, $10M in $1", Bounds::Plain, "inv=1000000000 step=100 " + twelve("12.0000012")},
        {"three rows of many digits, $999,999.99 in $0.01", Bounds::Plain,
            "inv=99999999 step=1 B0@1.00002/0 B1@85288.264908/0 B2@233932.491323/0"},
        {"three rows of many digits, $999,999.99 in $1", Bounds::Plain,
            "inv=99999999 step=100 B0@1.00002/0 B1@85288.264908/0 B2@233932.491323/0"},
        // The issue's other rows, by the slowest market of the family like it
        // (market_hunt 45 1 FAMILY).
        {"thin back market with near-ties, $999,999 in $1", Bounds::Plain,
            "inv=99999900 step=100 B0@12.29/5 B1@11.7255/0 B2@11.7255/0 B3@15.06/4 B4@12.58/2.5 B4@12.58/2.5 B5@12.58/2.5 B6@6.60/0 B6@6.60/0 B7@6.60/0 B7@6.60/0 B8@4.99/0"},
        {"the same, $999,999 in $0.05", Bounds::Plain,
            "inv=99999900 step=5 B0@12.29/5 B1@11.7255/0 B2@11.7255/0 B3@15.06/4 B4@12.58/2.5 B4@12.58/2.5 B5@12.58/2.5 B6@6.60/0 B6@6.60/0 B7@6.60/0 B7@6.60/0 B8@4.99/0"},
        {"the same, $10M in $1", Bounds::Plain,
            "inv=1000000000 step=100 B0@12.29/5 B1@11.7255/0 B2@11.7255/0 B3@15.06/4 B4@12.58/2.5 B4@12.58/2.5 B5@12.58/2.5 B6@6.60/0 B6@6.60/0 B7@6.60/0 B7@6.60/0 B8@4.99/0"},
        {"back and lay, several bets on each outcome, $999,999 in $1", Bounds::Plain,
            "inv=99999900 step=100 outcomes=3 B0@2.86/0 B1@3.04/0 B2@3.09/0 B1@3.04/0 B1@3.05/0 L2@3.10/5 L2@3.12/2 B0@2.90/0 L1@3.04/0 L0@2.87/0 L1@3.03/0 L0@2.86/5"},
        {"the same, $999,999 in $0.01", Bounds::Plain,
            "inv=99999900 step=1 outcomes=3 B0@2.86/0 B1@3.04/0 B2@3.09/0 B1@3.04/0 B1@3.05/0 L2@3.10/5 L2@3.12/2 B0@2.90/0 L1@3.04/0 L0@2.87/0 L1@3.03/0 L0@2.86/5"},
        {"twelve Asian handicap and total rows, $999,999 in $0.01", Bounds::Lines,
            "inv=99999900 step=1 B[home_-0.75]@1.89/0 B[under_1.5]@1.97/0 B[over_1.5]@2.04/0 B[over_2.75]@1.70/0 B[away_+0.75]@2.04/0 B[home_-1.5]@1.69/0 B[home_+0.25]@1.70/0 B[away_-0.25]@2.27/0 B[under_2.25]@2.23/0 B[under_2.75]@2.25/0 B[away_+1.5]@2.44/0 B[over_2.25]@1.69/0"},
        {"the same, $10M in $0.01", Bounds::Lines,
            "inv=1000000000 step=1 B[home_-0.75]@1.89/0 B[under_1.5]@1.97/0 B[over_1.5]@2.04/0 B[over_2.75]@1.70/0 B[away_+0.75]@2.04/0 B[home_-1.5]@1.69/0 B[home_+0.25]@1.70/0 B[away_-0.25]@2.27/0 B[under_2.25]@2.23/0 B[under_2.75]@2.25/0 B[away_+1.5]@2.44/0 B[over_2.25]@1.69/0"},
        {"payout rounding, two currencies, $999,999 in $0.05", Bounds::Paid,
            "inv=99999900 step=5 paid outcomes=5 B0@4.43/1*1.08 B1@3.62/0 B2@7.45/0*1.08 B3@7.97/0n B4@4.22/0*1.08 B3@7.99/0 L2@7.44/0*1.08n B2@7.45/0n B4@4.21/0*1.08"},
        {"covers, a target and maxima, $999,999 in $0.01", Bounds::Plain,
            "inv=99999900 step=1 outcomes=7 cover=5 target=3497 B0@6.61/0 B1@11.79/0 B2@7.27/0 B3@6.57/0 B4@13.74/0m6092171 B5@4.43/0 B6@5.73/0m11811043 B0@6.61/0 B6@5.73/0"},
        {"covers, a target and maxima that give up, $999,999 in $0.01", Bounds::Plain,
            "inv=99999900 step=1 outcomes=11 cover=7,4 target=140883 B0@10.27/0 B1@9.79/0 B2@18.05/0 B3@23.01/0 B4@9.86/0m2750191 B5@13.51/0m5116684 B6@8.39/0 B7@8.90/0 B8@10.74/0 B9@11.21/0 B10@8.99/0 B0@10.27/0"},
    };
    return all;
}

double bestBound(Bounds bounds, int64_t investment)
{
    const bool large = investment > 100'000'000; // above $1,000,000
    switch (bounds) {
    case Bounds::Lines:
        return large ? 200 : 50;
    case Bounds::Paid:
        return 100;
    case Bounds::Plain:
        break;
    }
    return large ? 100 : 10;
}

enum Part { kBest, kAlternatives, kTarget, kKey, kSplit, kParts };
const char* const kPartNames[kParts] = {"best", "best+5", "target", "key", "split"};

double partBound(Part part, Bounds bounds, int64_t investment)
{
    const double best = bestBound(bounds, investment);
    switch (part) {
    case kAlternatives:
        return best + 50;
    case kSplit:
        return 1;
    default:
        return best;
    }
}

std::string statusText(const WholeStakes& w)
{
    if (w.gaveUp)
        return "gave up";
    switch (w.status) {
    case WholeSplitStatus::Found:
        return "found";
    case WholeSplitStatus::NoProfit:
        return "no profit";
    case WholeSplitStatus::KeptOverInvestment:
        return "kept over";
    case WholeSplitStatus::TooLarge:
        return "too large";
    }
    return "?";
}

struct PartResult {
    bool ran = false;
    double ms = 0;
    std::string status; // found, no profit, gave up, error: ..., over cap
};

using Results = std::array<PartResult, kParts>;

// Times each part of one market in a child, each part at most capMs of CPU.
Results timeMarket(const std::string& text, Bounds bounds, double capMs)
{
    const hunt::Capped run = hunt::runCapped([&](const std::function<void(const std::string&)>& say) {
        const hunt::MarketQuery q = hunt::readMarket(text);
        int64_t investment = q.investmentCents;
        // One part: timed, and once more when over its bound (a busy
        // machine's CPU clock can jump by a tick), the lesser counting.
        const auto part = [&](Part which, const std::function<std::string()>& work) {
            say(std::string("start ") + kPartNames[which]);
            std::string status;
            double ms = 1e300;
            for (int round = 0; round < 2; ++round) {
                hunt::restartCap(capMs);
                const double t0 = hunt::cpuMilliseconds();
                try {
                    status = work();
                } catch (const std::exception& error) {
                    status = std::string("error: ") + error.what();
                }
                ms = std::min(ms, hunt::cpuMilliseconds() - t0);
                if (ms <= partBound(which, bounds, q.investmentCents) || ms > 2000)
                    break;
            }
            char line[64];
            std::snprintf(line, sizeof line, "%s %.4f ", kPartNames[which], ms);
            say(line + status);
        };
        if (q.targetCents > 0) {
            part(kTarget, [&] {
                const WholeStakes reached = stakesForTarget(q.market, Exact(q.targetCents), q.stepCents);
                if (reached.status == WholeSplitStatus::Found)
                    investment = floorToCents(reached.money / 100);
                return statusText(reached);
            });
            part(kKey, [&] { return statusText(stakesForTarget(q.market, Exact(q.targetCents), 1)); });
        }
        part(kSplit, [&] {
            splitBets(q.market, Exact(investment));
            return std::string("found");
        });
        part(kBest, [&] { return statusText(bestWholeStakes({&q.market, investment, q.stepCents})); });
        part(kAlternatives, [&] {
            // As the window asks: the best, then the others after it.
            const WholeStakesQuery asked{&q.market, investment, q.stepCents};
            const WholeStakes best = bestWholeStakes(asked);
            const WholeAlternatives five = wholeAlternativesAfter(asked, best, 5);
            std::string s = statusText(five.splits.front());
            if (five.splits.front().status == WholeSplitStatus::Found)
                s += " " + std::to_string(five.splits.size()) + (five.complete ? "" : " incomplete");
            return s;
        });
    });
    Results results;
    std::istringstream lines(run.output);
    std::string line;
    int started = -1;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        const auto index = [](const std::string& name) {
            for (int p = 0; p < kParts; ++p)
                if (name == kPartNames[p])
                    return p;
            return -1;
        };
        if (head == "start") {
            words >> head;
            started = index(head);
            continue;
        }
        const int p = index(head);
        if (p < 0)
            continue;
        PartResult& r = results[static_cast<size_t>(p)];
        r.ran = true;
        words >> r.ms;
        std::getline(words, r.status);
        if (!r.status.empty() && r.status[0] == ' ')
            r.status.erase(0, 1);
        started = -1;
    }
    if (started >= 0) {
        PartResult& r = results[static_cast<size_t>(started)];
        r.ran = true;
        r.ms = capMs;
        r.status = run.overCap ? "over cap" : "crashed";
    }
    return results;
}

std::string comboText(const Combo& c)
{
    return calc::formatCents(c.investment) + " in " + calc::formatCents(c.step);
}

struct Tally {
    int64_t investment = 0;
    long markets = 0;
    std::array<long, kParts> timed{}, over{}, gaveUp{}, overCap{}, errors{};
    std::array<double, kParts> worst{};
    std::array<std::string, kParts> worstText;
    double worstAll = 0;
    std::string worstAllText, worstAllPart;
};

void printResults(const Results& r)
{
    for (int p = 0; p < kParts; ++p)
        if (r[static_cast<size_t>(p)].ran)
            std::printf("  %-7s %11.4f ms  %s\n", kPartNames[p], r[static_cast<size_t>(p)].ms, r[static_cast<size_t>(p)].status.c_str());
}

const Family* familyNamed(const std::string& name)
{
    for (const Family& f : families())
        if (name == f.name)
            return &f;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "families") {
        for (const Family& f : families()) {
            std::string combos;
            for (const Combo& c : f.combos)
                combos += (combos.empty() ? "" : ", ") + comboText(c);
            std::printf("%-11s %s (%s)\n", f.name, f.about, combos.c_str());
        }
        std::printf("%-11s the fixed markets the issue names, each timed once\n", "issue");
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "again") {
        const Family* f = familyNamed(argc > 3 ? argv[3] : "mixed");
        const double cap = argc > 4 ? std::atof(argv[4]) : 120'000;
        const hunt::MarketQuery q = hunt::readMarket(argv[2]);
        const Bounds bounds = f ? f->bounds : Bounds::Plain;
        std::printf("%s\n", argv[2]);
        printResults(timeMarket(argv[2], bounds, cap));
        std::printf("bounds: best, target and key %.0f ms, best+5 %.0f ms, split 1 ms\n", bestBound(bounds, q.investmentCents),
            partBound(kAlternatives, bounds, q.investmentCents));
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "issue") {
        const double cap = argc > 2 ? std::atof(argv[2]) : 120'000;
        for (const Fixed& m : fixedMarkets()) {
            std::printf("%s: %s\n", m.name, m.text.c_str());
            printResults(timeMarket(m.text, m.bounds, cap));
            std::fflush(stdout);
        }
        return 0;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    random64.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    const std::string name = argc > 3 ? argv[3] : "mixed";
    const double cap = argc > 4 ? std::atof(argv[4]) : 5000;
    const Family* family = familyNamed(name);
    if (family == nullptr) {
        std::fprintf(stderr, "no family %s: see market_hunt families\n", name.c_str());
        return 2;
    }
    std::map<std::string, Tally> tallies;
    std::map<std::string, int> printed;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        const Combo& combo = family->combos[random64() % family->combos.size()];
        const std::string text = "inv=" + std::to_string(combo.investment) + " step=" + std::to_string(combo.step) + " "
            + family->make(combo);
        if (std::getenv("HUNT_TRACE"))
            std::fprintf(stderr, "%s\n", text.c_str());
        const Results r = timeMarket(text, family->bounds, cap);
        const std::string key = comboText(combo);
        Tally& t = tallies[key];
        t.investment = combo.investment;
        ++t.markets;
        for (int p = 0; p < kParts; ++p) {
            const PartResult& pr = r[static_cast<size_t>(p)];
            if (!pr.ran)
                continue;
            const size_t i = static_cast<size_t>(p);
            ++t.timed[i];
            const bool overCap = pr.status == "over cap";
            const bool over = pr.ms > partBound(static_cast<Part>(p), family->bounds, combo.investment) || overCap;
            t.over[i] += over;
            t.overCap[i] += overCap;
            t.gaveUp[i] += pr.status == "gave up" || pr.status.find("incomplete") != std::string::npos;
            const bool failed = pr.status.rfind("error", 0) == 0 || pr.status == "crashed";
            t.errors[i] += failed;
            // The first few of each kind, not a flood.
            if ((over || failed) && printed[key + kPartNames[p] + (failed ? "!" : "")]++ < 3)
                std::printf("%s at %s, %s %.1f ms (%s): %s\n", failed ? "failed" : "over", key.c_str(), kPartNames[p], pr.ms,
                    pr.status.c_str(), text.c_str());
            if (pr.ms > t.worst[i]) {
                t.worst[i] = pr.ms;
                t.worstText[i] = text;
            }
            if (pr.ms > t.worstAll) {
                t.worstAll = pr.ms;
                t.worstAllText = text;
                t.worstAllPart = kPartNames[p];
            }
        }
        std::fflush(stdout);
    }
    std::printf("\nfamily %s: %s; seed %s, %.0f s, cap %.0f ms\n", family->name, family->about, argc > 2 ? argv[2] : "1", seconds, cap);
    for (const auto& [key, t] : tallies) {
        std::printf("%s: %ld markets\n", key.c_str(), t.markets);
        for (int p = 0; p < kParts; ++p) {
            const size_t i = static_cast<size_t>(p);
            if (t.timed[i] == 0)
                continue;
            std::printf("  %-7s %6ld timed, %5ld over %.0f ms (%ld over cap), %5ld gave up, %ld errors; worst %.2f ms\n",
                kPartNames[p], t.timed[i], t.over[i], partBound(static_cast<Part>(p), family->bounds, t.investment),
                t.overCap[i], t.gaveUp[i], t.errors[i], t.worst[i]);
            if (t.worst[i] > partBound(static_cast<Part>(p), family->bounds, t.investment) && t.worstText[i] != t.worstAllText)
                std::printf("    its worst: %s\n", t.worstText[i].c_str());
        }
        std::printf("  worst: %s %.2f ms: %s\n", t.worstAllPart.c_str(), t.worstAll, t.worstAllText.c_str());
    }
}
