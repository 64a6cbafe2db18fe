// Hunts for markets of back and lay bets whose best whole stakes take
// long: random markets of 2 to 12 bets, prices near an arbitrage, at the
// largest investments. Prints the slowest found, timed by the process's
// own CPU so that a busy machine does not count.
//   market_hunt [seconds] [seed] [lines|paid]
// With "lines", the markets are 2 to 12 rows of handicaps, totals and
// double chances on one match, solved over the score classes they make;
// with "paid", the back and lay markets are paid as bookmakers round,
// whose bound is 100 ms at 999,999.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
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

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    std::mt19937_64 random(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1);
    const auto start = std::chrono::steady_clock::now();
    double worst[2] = {0, 0};
    int cases = 0, over[2] = {0, 0}, gaveUp[2] = {0, 0};
    const int64_t investments[2] = {99'999'900, 1'000'000'000};
    const bool paid = argc > 3 && std::string(argv[3]) == "paid";
    const double bounds[2] = {paid ? 100.0 : 10.0, 100};
    const bool lineMarkets = argc > 3 && std::string(argv[3]) == "lines";
    const char* lineTexts[] = {"home -0.25", "away +0.25", "home -0.75", "away +0.75", "home 0", "away 0", "over 2.5", "under 2.5",
        "over 2.25", "under 2.25", "over 2.75", "under 2.75", "home -1.5", "away +1.5", "1X", "X2", "12", "home", "draw", "away"};
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        if (lineMarkets) {
            const size_t rows = 2 + random() % 11;
            std::vector<Line> lines;
            std::string text;
            for (size_t i = 0; i < rows; ++i) {
                const char* t = lineTexts[random() % 20];
                lines.push_back(readLine(t));
                text += std::string(t) + "@";
            }
            const ScoreClasses classes = classifyScores(lines);
            Market market{static_cast<int>(classes.names.size()), {}};
            for (size_t i = 0; i < rows; ++i) {
                Bet bet;
                const long hundredths = 140 + static_cast<long>(random() % 300);
                bet.price = Exact(hundredths, 100);
                bet.price.canonicalize();
                bet.settlements = classes.settlements[i];
                market.bets.push_back(bet);
                text += std::to_string(hundredths) + " ";
            }
            if (std::getenv("HUNT_TRACE"))
                std::fprintf(stderr, "%s\n", text.c_str());
            for (int which = 0; which < 2; ++which) {
                const double t0 = cpuMilliseconds();
                if (bestWholeStakes({&market, investments[which], 100}).gaveUp) {
                    ++gaveUp[which];
                    std::printf("lines gave up at %s: %s\n", which ? "10M" : "999999", text.c_str());
                }
                const double ms = cpuMilliseconds() - t0;
                if (ms > (which ? 200.0 : 50.0)) // the bounds for lines
                    ++over[which];
                if (ms > worst[which]) {
                    worst[which] = ms;
                    std::printf("lines %s %.1f ms: %s\n", which ? "10M" : "999999", ms, text.c_str());
                    std::fflush(stdout);
                }
            }
            ++cases;
            continue;
        }
        const int outcomes = 2 + static_cast<int>(random() % 6);
        const int bets = 2 + static_cast<int>(random() % 11);
        Market market{outcomes, {}};
        market.paidRounding = paid;
        std::string text;
        // Fair prices for the outcomes, then each bet a little off them.
        std::vector<double> weight(static_cast<size_t>(outcomes));
        double sum = 0;
        for (double& w : weight)
            sum += (w = 0.5 + static_cast<double>(random() % 1000) / 100);
        for (int b = 0; b < bets; ++b) {
            Bet bet;
            bet.outcome = b < outcomes ? b : static_cast<int>(random() % static_cast<unsigned>(outcomes));
            const double fair = sum / weight[static_cast<size_t>(bet.outcome)];
            const bool isLay = b >= outcomes && random() % 2;
            const double edge = static_cast<double>(random() % 2001) / 1e5 * (random() % 4 == 0 ? 1e-3 : 1);
            double odds = isLay ? fair * (1 - edge) : fair * (1 + edge);
            if (odds < 1.01)
                odds = 1.01;
            const long hundredths = static_cast<long>(odds * 100 + 0.5);
            bet.price = Exact(hundredths, 100);
            bet.price.canonicalize();
            bet.side = isLay ? BetSide::Lay : BetSide::Back;
            const int comm = random() % 3 == 0 ? static_cast<int>(random() % 6) : 0;
            bet.commPercent = comm;
            market.bets.push_back(bet);
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s%d@%.2f/%d ", isLay ? "L" : "B", bet.outcome, static_cast<double>(hundredths) / 100, comm);
            text += buf;
        }
        if (std::getenv("HUNT_TRACE"))
            std::fprintf(stderr, "%s\n", text.c_str());
        for (int which = 0; which < 2; ++which) {
            const double t0 = cpuMilliseconds();
            WholeStakesQuery query{&market, investments[which], 100};
            if (bestWholeStakes(query).gaveUp) {
                ++gaveUp[which];
                std::printf("gave up at %lld: %s\n", static_cast<long long>(investments[which]), text.c_str());
            }
            const double ms = cpuMilliseconds() - t0;
            if (ms > bounds[which])
                ++over[which];
            if (ms > worst[which]) {
                worst[which] = ms;
                std::printf("%s %.1f ms at %lld: %s\n", which ? "10M" : "999999", ms, static_cast<long long>(investments[which]), text.c_str());
                std::fflush(stdout);
            }
        }
        ++cases;
    }
    std::printf("%d markets; over bound: %d at 999999, %d at 10M; gave up: %d / %d; worst %.1f / %.1f ms\n", cases, over[0], over[1],
        gaveUp[0], gaveUp[1], worst[0], worst[1]);
}
