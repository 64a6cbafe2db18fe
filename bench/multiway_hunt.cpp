// A hunt for slow twelve-way markets of the best whole split: thin
// arbitrages over prices between 3 and 28, long prices with heavy
// commission, everyday margins with fixed and free-bet rows, at every
// step from a cent to $10 and investments up to $10,000,000. Prints the
// slowest market of each family, step and investment class, with the
// texts to type, by the clock and by its own CPU time (the machine may be
// shared), and every market over its bound by CPU as it is found. Usage: multiway_hunt [seconds] [seed]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "multiway_best.h"

namespace {

using Clock = std::chrono::steady_clock;
using calc::Exact;
using calc::MarketRow;

struct Market {
    std::vector<MarketRow> rows;
    std::vector<std::string> texts; // odds, "comm %", kept stake
};

struct Worst {
    double seconds = 0;
    double cpu = 0; // of this thread: the machine's other work left out
    std::string input;
    std::string outcome;
};

std::mt19937_64 random64;

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random64); }

std::string decimals(double x, int places)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, x);
    return text;
}

void add(Market& m, const std::string& odds, const std::string& comm = "0")
{
    MarketRow row;
    row.odds = calc::exactOddsPrice(odds);
    row.commPercent = calc::exactDecimal(comm);
    m.rows.push_back(row);
    m.texts.push_back(comm == "0" ? odds : odds + " " + comm + "%");
}

Exact sigmaOf(const Market& m)
{
    Exact sigma = 0;
    for (const MarketRow& r : m.rows)
        sigma += 1 / calc::adjustedOdds(r);
    return sigma;
}

// The last row's price brings the sum of 1/g to 1 - arbitrage, to nine
// decimals; false when no price above 1 does.
bool closeWith(Market& m, double arbitrage)
{
    const Exact left = 1 - Exact(arbitrage) - sigmaOf(m);
    if (left <= 0 || left >= 1)
        return false;
    add(m, decimals(Exact(1 / left).get_d(), 9));
    return true;
}

// Eleven prices between 3 and 28 and a twelfth for the arbitrage.
bool thinMarket(Market& m, double arbitrage)
{
    for (int i = 0; i < 11; ++i)
        add(m, decimals(uniform(std::max(3.0, 10.0 - i), 28), 2));
    return closeWith(m, arbitrage);
}

// Most rows near 3009 with commissions of 5 to 75 %, the rest short.
bool longMarket(Market& m, double arbitrage)
{
    const int longRows = 6 + static_cast<int>(random64() % 6);
    for (int i = 0; i < longRows; ++i)
        add(m, decimals(3009 + uniform(-30, 30), 2), decimals(uniform(5, 75), 1));
    for (int i = longRows; i < 11; ++i)
        add(m, decimals(uniform(8, 40), 2));
    return closeWith(m, arbitrage);
}

// Everyday margins, two decimals, some commission, a kept row or two.
bool everydayMarket(Market& m, double margin)
{
    std::vector<double> w(12);
    double sum = 0;
    for (double& x : w)
        sum += x = uniform(0.3, 3);
    for (double x : w)
        add(m, decimals(1 / (x / sum * (1 + margin)), 2), random64() % 4 == 0 ? "5" : "0");
    for (int k = 0; k < 2; ++k) {
        if (random64() % 3 != 0)
            continue;
        MarketRow& r = m.rows[random64() % 12];
        r.fixed = random64() % 2 == 0;
        r.freeBet = !r.fixed;
        r.stakeCents = static_cast<int64_t>(uniform(100, 2'000'000));
    }
    return true;
}

std::string describe(const Market& m, int64_t investment, int64_t step)
{
    std::string s = "investment " + calc::formatCents(investment) + " step " + calc::formatCents(step) + ":";
    for (size_t i = 0; i < m.rows.size(); ++i) {
        s += " [" + m.texts[i];
        if (m.rows[i].kept())
            s += std::string(m.rows[i].fixed ? " fixed " : " free ") + calc::formatCents(m.rows[i].stakeCents);
        s += "]";
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    random64.seed(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261215);
    const char* families[] = {"thin", "long", "everyday"};
    const int64_t steps[] = {1, 100, 250, 500, 1000};
    const int64_t investments[] = {2'000'001, 99'999'900, 1'000'000'000};
    std::map<std::string, Worst> worst;
    std::map<std::string, long> runs;
    std::map<std::string, long> over; // past 10 ms up to $999,999, past 100 ms above
    std::map<std::string, long> overCpu;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const int family = static_cast<int>(random64() % 3);
        Market m;
        // Arbitrages from 1e-4 down to 1e-10; everyday margins -5 % to +2 %.
        const double arbitrage = std::pow(10.0, -uniform(4, 10));
        const bool made = family == 0 ? thinMarket(m, arbitrage)
            : family == 1             ? longMarket(m, arbitrage)
                                      : everydayMarket(m, uniform(-0.05, 0.02));
        if (!made)
            continue;
        const int64_t step = steps[random64() % 5];
        const int investmentClass = static_cast<int>(random64() % 3);
        const int64_t investment = investments[investmentClass];
        calc::WholeSplit best;
        double took = 1e9;
        double cpu = 1e9;
        // A slow run is timed again: the least of three is the market's,
        // not the machine's.
        for (int run = 0; run < 3 && took > 1e-3; ++run) {
            const auto start = Clock::now();
            const double startCpu = threadSeconds();
            best = calc::bestWholeSplit({m.rows, investment, step});
            cpu = std::min(cpu, threadSeconds() - startCpu);
            took = std::min(took, std::chrono::duration<double>(Clock::now() - start).count());
        }
        const std::string key = std::string(families[family]) + " step " + calc::formatCents(step) + " up to "
            + calc::formatCents(investment);
        ++runs[key];
        const double bound = investment > 99'999'900 ? 0.1 : 0.01;
        if (took > bound)
            ++over[key];
        if (cpu > bound) {
            ++overCpu[key];
            std::printf("over by CPU %.3f ms: %s\n", cpu * 1e3, describe(m, investment, step).c_str());
        }
        if (took > worst[key].seconds)
            worst[key] = {took, cpu, describe(m, investment, step),
                best.status == calc::WholeSplitStatus::Found ? "profit " + calc::formatExactMoney(best.guaranteed)
                                                              : "no profit"};
    }
    for (const auto& [key, w] : worst)
        std::printf("%-40s %6ld markets, %4ld over the bound (%ld by CPU), worst %8.3f ms (CPU %.3f ms, %s)\n    %s\n",
            key.c_str(), runs[key], over[key], overCpu[key], w.seconds * 1e3, w.cpu * 1e3, w.outcome.c_str(),
            w.input.c_str());
}
