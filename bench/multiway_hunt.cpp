// A hunt for slow twelve-way markets of the best whole split: thin
// arbitrages over prices between 3 and 28, long prices with heavy
// commission, everyday margins with fixed and free-bet rows, at every
// step from a cent to $10 and investments up to $10,000,000. Prints the
// slowest market of each family, step and investment class, with the
// texts to type, by the clock and by its own CPU time (the machine may be
// shared), and every market over its bound by CPU as it is found. Usage:
//   multiway_hunt [seconds] [seed] [family] [cap ms]
// Without a family, markets of the first three (thin, long, everyday) at
// random; "equal" (every row at one price, 12.0000012 and its like),
// "ties" (thin, some prices equal, some equal only after commission) and
// "digits" (prices pasted with six to nine decimals) are hunted when named.
// Each market is searched in a forked child ended after cap ms of CPU
// (5000 unless said), reported "over cap".
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "hunt_cap.h"
#include "market/exact.h"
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

// Every row at one price just above twelve: 12.0000012 and its like, and
// prices with two to nine decimals; a fifth with one commission on all.
bool equalMarket(Market& m)
{
    std::string price;
    if (random64() % 5 < 2) {
        const int k = 5 + static_cast<int>(random64() % 4);
        price = decimals(12 * (1 + std::pow(10.0, -k) * static_cast<double>(1 + random64() % 9)), k + 2);
    } else {
        const int places = 2 + static_cast<int>(random64() % 8);
        price = decimals(12 * (1 + std::pow(10.0, -uniform(2, 7))) + std::pow(10.0, -places), places);
    }
    std::string comm = "0";
    if (random64() % 5 == 0) {
        comm = std::to_string(1 + random64() % 5);
        price = decimals(1 + (std::stod(price) - 1) / (1 - std::stod(comm) / 100) + 1e-4, 4);
    }
    for (int i = 0; i < 12; ++i)
        add(m, price, comm);
    return true;
}

// Eleven prices between 3 and 28, some equal to the row before, some equal
// to it only after commission (a price p with c % pays as 1 + (p - 1)(1 - c)
// does without), and a twelfth for the arbitrage.
bool tiesMarket(Market& m, double arbitrage)
{
    std::string lastPrice = decimals(uniform(10, 28), 2), lastComm = "0";
    add(m, lastPrice);
    for (int i = 1; i < 11; ++i) {
        std::string price = decimals(uniform(std::max(3.0, 10.0 - i), 28), 2), comm = "0";
        const int kind = static_cast<int>(random64() % 5);
        if (kind == 0) {
            price = lastPrice;
            comm = lastComm;
        } else if (kind == 1 && lastComm != "0") {
            const Exact paid = 1 + (calc::exactDecimal(lastPrice) - 1) * (1 - calc::exactDecimal(lastComm) / 100);
            price = calc::formatExactFixed(paid, 5);
        } else if (kind == 2) {
            comm = std::to_string(1 + random64() % 5);
        }
        add(m, price, comm);
        lastPrice = price;
        lastComm = comm;
    }
    return closeWith(m, arbitrage);
}

// Twelve prices with six to nine decimals, as pasted from a feed.
bool digitsMarket(Market& m, double arbitrage)
{
    for (int i = 0; i < 11; ++i)
        add(m, decimals(uniform(std::max(3.0, 10.0 - i), 28), 6 + static_cast<int>(random64() % 4)));
    return closeWith(m, arbitrage);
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
    const char* families[] = {"thin", "long", "everyday", "equal", "ties", "digits"};
    int named = -1;
    if (argc > 3) {
        for (int f = 0; f < 6; ++f)
            if (std::string(argv[3]) == families[f])
                named = f;
        if (named < 0) {
            std::fprintf(stderr, "no family %s: thin, long, everyday, equal, ties or digits\n", argv[3]);
            return 2;
        }
    }
    const double capMs = argc > 4 ? std::atof(argv[4]) : 5000;
    const int64_t steps[] = {1, 100, 250, 500, 1000};
    const int64_t investments[] = {2'000'001, 99'999'900, 1'000'000'000};
    std::map<std::string, Worst> worst;
    std::map<std::string, long> runs;
    std::map<std::string, long> over; // past 10 ms up to $999,999, past 100 ms above
    std::map<std::string, long> overCpu;
    std::map<std::string, long> overCap;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        const int family = named >= 0 ? named : static_cast<int>(random64() % 3);
        Market m;
        // Arbitrages from 1e-4 down to 1e-10; everyday margins -5 % to +2 %.
        const double arbitrage = std::pow(10.0, -uniform(4, 10));
        bool made = false;
        switch (family) {
        case 0:
            made = thinMarket(m, arbitrage);
            break;
        case 1:
            made = longMarket(m, arbitrage);
            break;
        case 2:
            made = everydayMarket(m, uniform(-0.05, 0.02));
            break;
        case 3:
            made = equalMarket(m);
            break;
        case 4:
            made = tiesMarket(m, arbitrage);
            break;
        default:
            made = digitsMarket(m, arbitrage);
            break;
        }
        if (!made)
            continue;
        const int64_t step = steps[random64() % 5];
        const int investmentClass = static_cast<int>(random64() % 3);
        const int64_t investment = investments[investmentClass];
        // A slow run is timed again: the least of three is the market's,
        // not the machine's. In a child, so that a market past the cap ends
        // there.
        const hunt::Capped run = hunt::runCapped([&](const std::function<void(const std::string&)>& say) {
            calc::WholeSplit best;
            double took = 1e9;
            double cpu = 1e9;
            for (int round = 0; round < 3 && took > 1e-3 && (round == 0 || took < 2); ++round) {
                hunt::restartCap(capMs);
                const auto start = Clock::now();
                const double startCpu = threadSeconds();
                best = calc::bestWholeSplit({m.rows, investment, step});
                cpu = std::min(cpu, threadSeconds() - startCpu);
                took = std::min(took, std::chrono::duration<double>(Clock::now() - start).count());
            }
            char line[64];
            std::snprintf(line, sizeof line, "%.9f %.9f ", took, cpu);
            say(line + (best.status == calc::WholeSplitStatus::Found ? "profit " + calc::formatExactMoney(best.guaranteed)
                                                                     : std::string("no profit")));
        });
        double took = capMs / 1e3, cpu = capMs / 1e3;
        std::string outcome = run.overCap ? "over cap" : "crashed";
        if (!run.overCap && !run.crashed) {
            const size_t space = run.output.find(' '), second = run.output.find(' ', space + 1);
            took = std::stod(run.output.substr(0, space));
            cpu = std::stod(run.output.substr(space + 1, second - space - 1));
            outcome = run.output.substr(second + 1);
            outcome.erase(outcome.find_last_not_of('\n') + 1);
        }
        const std::string key = std::string(families[family]) + " step " + calc::formatCents(step) + " up to "
            + calc::formatCents(investment);
        ++runs[key];
        const double bound = investment > 99'999'900 ? 0.1 : 0.01;
        if (took > bound)
            ++over[key];
        if (run.overCap || run.crashed)
            ++overCap[key];
        if (cpu > bound) {
            ++overCpu[key];
            std::printf("over by CPU %.3f ms (%s): %s\n", cpu * 1e3, outcome.c_str(), describe(m, investment, step).c_str());
        }
        if (took > worst[key].seconds)
            worst[key] = {took, cpu, describe(m, investment, step), outcome};
    }
    for (const auto& [key, w] : worst)
        std::printf("%-40s %6ld markets, %4ld over the bound (%ld by CPU, %ld over cap), worst %8.3f ms (CPU %.3f ms, %s)\n    %s\n",
            key.c_str(), runs[key], over[key], overCpu[key], overCap[key], w.seconds * 1e3, w.cpu * 1e3, w.outcome.c_str(),
            w.input.c_str());
}
