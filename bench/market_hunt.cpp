// Hunts for markets of back and lay bets whose best whole stakes take
// long: random markets of 2 to 12 bets, prices near an arbitrage, at the
// largest investments, timed by the process's own CPU so that a busy
// machine does not count. Prints each market over its bound, and at the
// end the slowest at each investment, also as code for market_bench.
//   market_hunt [seconds] [seed] [lines|paid]
//   market_hunt again "<market as printed>" [lines|paid]
// With "lines", the markets are 2 to 12 rows of handicaps, totals and
// double chances on one match, solved over the score classes they make;
// with "paid", the back and lay markets are paid as bookmakers round.
// Bounds: 10 ms at 999,999 and 100 ms at 10M; lines 50 and 200 ms; paid
// 100 ms at 999,999. "again" times one market printed by a hunt.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "market/lines.h"
#include "market/whole_stakes.h"

using namespace calc;

namespace {

double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

const char* const kLineTexts[] = {"home -0.25", "away +0.25", "home -0.75", "away +0.75", "home 0", "away 0", "over 2.5", "under 2.5",
    "over 2.25", "under 2.25", "over 2.75", "under 2.75", "home -1.5", "away +1.5", "1X", "X2", "12", "home", "draw", "away"};

// Lines then prices in hundredths: "home 0@away 0@166 413 ".
Market linesMarket(const std::string& text)
{
    std::vector<Line> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('@', at)) != std::string::npos; at = end + 1)
        lines.push_back(readLine(text.substr(at, end - at)));
    const ScoreClasses classes = classifyScores(lines);
    Market market{static_cast<int>(classes.names.size()), {}};
    std::istringstream prices(text.substr(at));
    for (size_t i = 0; i < lines.size(); ++i) {
        long hundredths = 0;
        prices >> hundredths;
        Bet bet;
        bet.price = Exact(hundredths, 100);
        bet.price.canonicalize();
        bet.settlements = classes.settlements[i];
        market.bets.push_back(bet);
    }
    return market;
}

// Bets as "B0@6.04/3 L3@12.41/0 ": side, outcome, price, commission.
Market mixedMarket(const std::string& text, bool paid)
{
    Market market{0, {}};
    market.paidRounding = paid;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        Bet bet;
        bet.side = word[0] == 'L' ? BetSide::Lay : BetSide::Back;
        const size_t at = word.find('@'), slash = word.find('/');
        bet.outcome = std::stoi(word.substr(1, at - 1));
        bet.price = exactDecimal(word.substr(at + 1, slash - at - 1));
        bet.commPercent = std::stoi(word.substr(slash + 1));
        market.outcomeCount = std::max(market.outcomeCount, bet.outcome + 1);
        market.bets.push_back(bet);
    }
    return market;
}

// The market as market_bench writes it.
std::string asCode(const std::string& text, bool lineMarket)
{
    std::string out;
    if (lineMarket) {
        const size_t last = text.rfind('@');
        out = "lines {\"";
        for (char c : text.substr(0, last))
            out += c == '@' ? std::string("\", \"") : std::string(1, c);
        out += "\"}, prices {" + text.substr(last + 1) + "}";
        return out;
    }
    const Market m = mixedMarket(text, false);
    out = "market(" + std::to_string(m.outcomeCount) + ", {";
    std::istringstream in(text);
    std::string word;
    bool first = true;
    while (in >> word) {
        const size_t at = word.find('@'), slash = word.find('/');
        out += std::string(first ? "" : ", ") + "{" + word.substr(1, at - 1) + ", " + (word[0] == 'L' ? "true" : "false") + ", \""
            + word.substr(at + 1, slash - at - 1) + "\", \"" + word.substr(slash + 1) + "\", false, BetKind::Money, 0}";
        first = false;
    }
    return out + "})";
}

} // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc > 3 ? argv[3] : "";
    const bool paid = kind == "paid";
    const bool lineMarkets = kind == "lines";
    const int64_t investments[2] = {99'999'900, 1'000'000'000};
    const double bounds[2] = {lineMarkets ? 50.0 : paid ? 100.0 : 10.0, lineMarkets ? 200.0 : 100.0};
    if (argc > 2 && std::string(argv[1]) == "again") {
        const Market market = lineMarkets ? linesMarket(argv[2]) : mixedMarket(argv[2], paid);
        for (int which = 0; which < 2; ++which) {
            const double t0 = cpuMilliseconds();
            const WholeStakes best = bestWholeStakes({&market, investments[which], 100});
            const double ms = cpuMilliseconds() - t0;
            std::printf("%s: %.1f ms%s, level %.2f cents\n", which ? "10M" : "999999", ms, best.gaveUp ? ", gave up" : "",
                best.status == WholeSplitStatus::Found ? best.level.get_d() : 0.0);
        }
        return 0;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    const auto start = std::chrono::steady_clock::now();
    double worst[2] = {0, 0};
    std::string worstText[2];
    int cases = 0, over[2] = {0, 0}, gaveUp[2] = {0, 0};
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        std::string text;
        Market market;
        if (lineMarkets) {
            const size_t rows = 2 + random() % 11;
            std::string prices;
            for (size_t i = 0; i < rows; ++i) {
                text += std::string(kLineTexts[random() % 20]) + "@";
                prices += std::to_string(140 + static_cast<long>(random() % 300)) + " ";
            }
            text += prices;
            market = linesMarket(text);
        } else {
            const int outcomes = 2 + static_cast<int>(random() % 6);
            const int bets = 2 + static_cast<int>(random() % 11);
            // Fair prices for the outcomes, then each bet a little off them.
            std::vector<double> weight(static_cast<size_t>(outcomes));
            double sum = 0;
            for (double& w : weight)
                sum += (w = 0.5 + static_cast<double>(random() % 1000) / 100);
            for (int b = 0; b < bets; ++b) {
                const int outcome = b < outcomes ? b : static_cast<int>(random() % static_cast<unsigned>(outcomes));
                const double fair = sum / weight[static_cast<size_t>(outcome)];
                const bool isLay = b >= outcomes && random() % 2;
                const double edge = static_cast<double>(random() % 2001) / 1e5 * (random() % 4 == 0 ? 1e-3 : 1);
                double odds = isLay ? fair * (1 - edge) : fair * (1 + edge);
                if (odds < 1.01)
                    odds = 1.01;
                const long hundredths = static_cast<long>(odds * 100 + 0.5);
                const int comm = random() % 3 == 0 ? static_cast<int>(random() % 6) : 0;
                char buf[64];
                std::snprintf(buf, sizeof buf, "%s%d@%.2f/%d ", isLay ? "L" : "B", outcome, static_cast<double>(hundredths) / 100, comm);
                text += buf;
            }
            market = mixedMarket(text, paid);
            // Outcomes no bet names still count.
            market.outcomeCount = outcomes;
        }
        if (std::getenv("HUNT_TRACE"))
            std::fprintf(stderr, "%s\n", text.c_str());
        for (int which = 0; which < 2; ++which) {
            double t0 = cpuMilliseconds();
            if (bestWholeStakes({&market, investments[which], 100}).gaveUp) {
                ++gaveUp[which];
                std::printf("gave up at %s: %s\n", which ? "10M" : "999999", text.c_str());
            }
            double ms = cpuMilliseconds() - t0;
            if (ms > bounds[which]) {
                // A busy machine's CPU clock can jump by a tick: once more,
                // and the lesser time counts.
                t0 = cpuMilliseconds();
                bestWholeStakes({&market, investments[which], 100});
                ms = std::min(ms, cpuMilliseconds() - t0);
            }
            if (ms > bounds[which]) {
                ++over[which];
                std::printf("over at %s, %.1f ms: %s\n", which ? "10M" : "999999", ms, text.c_str());
            }
            if (ms > worst[which]) {
                worst[which] = ms;
                worstText[which] = text;
            }
            std::fflush(stdout);
        }
        ++cases;
    }
    for (int which = 0; which < 2; ++which)
        if (!worstText[which].empty())
            std::printf("worst at %s, %.1f ms: %s\n  %s\n", which ? "10M" : "999999", worst[which], worstText[which].c_str(),
                asCode(worstText[which], lineMarkets).c_str());
    std::printf("%d markets; over bound: %d at 999999, %d at 10M; gave up: %d / %d; worst %.1f / %.1f ms\n", cases, over[0], over[1],
        gaveUp[0], gaveUp[1], worst[0], worst[1]);
}
