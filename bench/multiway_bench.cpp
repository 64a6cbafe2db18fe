// The best whole split of twelve-way markets: the everyday ones, the
// thin and unprofitable ones where a level-by-level walk ran long (now
// the lattice's), and the worst the hunt (multiway_hunt) has found; and,
// on small markets, the search over every split it is checked against.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "multiway_best.h"

namespace {

using calc::Exact;
using calc::MarketRow;

// Parses both texts into exact rationals, so no binary rounding enters the prices. Leaving out the
// commission means zero percent, and every field not set here keeps its MarketRow default.
MarketRow row(const std::string& odds, const std::string& comm = "0")
{
    MarketRow r;
    r.odds = calc::exactOddsPrice(odds);
    r.commPercent = calc::exactDecimal(comm);
    return r;
}

// Twelve prices from weights, with the margin taken off: a negative
// margin is an arbitrage of that size.
std::vector<MarketRow> market(double margin, int decimals)
{
    const double weights[] = {9, 7, 6.5, 5, 4.2, 3.3, 3, 2.6, 2, 1.7, 1.2, 0.8};
    double sum = 0;
    for (double w : weights)
        sum += w;
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    std::vector<MarketRow> rows;
    for (double w : weights) {
        MarketRow r;
        // The price is 1 / (share * (1 + margin)), rounded to the decimals asked for. With weight
        // 9 of 46.3, margin -0.03 and two decimals, 5.3036 becomes 530/100. Rounding moves the sum
        // of reciprocals a little: two decimals can shift this one by about 0.00018, which would
        // swamp a margin of 0.00002, so the thin markets ask for four.
        r.odds = Exact(mpz_class(static_cast<long>(scale / (w / sum * (1 + margin)) + 0.5)), mpz_class(static_cast<long>(scale)));
        // GMP expects rationals in lowest terms for arithmetic and comparison, and building one
        // from two integers does not reduce it: 530/100 becomes 53/10 here.
        r.odds.canonicalize();
        rows.push_back(r);
    }
    return rows;
}

// Eleven prices between 3 and 28 and a twelfth that brings 1 - sum 1/x to
// the arbitrage given, to nine decimals.
std::vector<MarketRow> thinMarket(double arbitrage)
{
    const char* prices[] = {"3.15", "27.5", "21.2", "18.75", "19.4", "16.3", "14.1", "23.9", "19.6", "16.25", "12.8"};
    std::vector<MarketRow> rows;
    Exact sigma = 0;
    for (const char* p : prices) {
        rows.push_back(row(p));
        sigma += 1 / rows.back().odds;
    }
    // Solves sigma + 1/last = 1 - arbitrage exactly. The eleven reciprocals add up to about
    // 0.8707, which leaves a twelfth price near 7.73. A changed price list must keep sigma below 1
    // - arbitrage, or this price turns negative or divides by zero.
    const Exact last = 1 / (1 - Exact(arbitrage) - sigma);
    MarketRow r;
    // The cast drops the digits past the ninth decimal, so the price ends at or just under the
    // exact one. That changes its reciprocal by less than 2e-11, far below the smallest arbitrage
    // used, 1e-7.
    r.odds = Exact(mpz_class(static_cast<long>(last.get_d() * 1e9)), mpz_class(1'000'000'000));
    r.odds.canonicalize();
    rows.push_back(r);
    return rows;
}

// Shared body of the benchmarks that call bestWholeSplit. The query is built before the timed
// loop, so only the search is measured, and the result is declared outside it so that the last
// iteration's answer can feed the counters.
void run(benchmark::State& state, const std::vector<MarketRow>& rows, int64_t investmentCents, int64_t stepCents)
{
    const calc::WholeSplitQuery query{rows, investmentCents, stepCents};
    calc::WholeSplit result;
    for (auto _ : state)
        benchmark::DoNotOptimize(result = calc::bestWholeSplit(query));
    state.counters["found"] = result.status == calc::WholeSplitStatus::Found ? 1 : 0;
    // The guarantee is held in cents; dividing by 100 reports dollars.
    state.counters["guaranteed"] = result.guaranteed.get_d() / 100;
}

// Amounts are in cents. Both constants are multiples of 100, so steps of $1 divide them evenly.
constexpr int64_t kMillion = 99'999'900; // $999,999
constexpr int64_t kTenMillion = 1'000'000'000;

// The reciprocals sum to about 0.97, so stakes in proportion to them return about 1.031 times the
// outlay.
void BM_TwelveWayTypical(benchmark::State& state) { run(state, market(-0.03, 2), kMillion, 100); }
BENCHMARK(BM_TwelveWayTypical)->Unit(benchmark::kMicrosecond);

void BM_TwelveWayThin(benchmark::State& state) { run(state, market(-0.0005, 4), kMillion, 100); }
BENCHMARK(BM_TwelveWayThin)->Unit(benchmark::kMicrosecond);

// The margin is worth only about $20 on $999,999, while $1 on the longest price, near 58, moves
// that outcome's return by about $58. Rounding to whole dollars therefore weighs more than the
// arbitrage itself.
void BM_TwelveWayThinnest(benchmark::State& state) { run(state, market(-0.00002, 4), kMillion, 100); }
BENCHMARK(BM_TwelveWayThinnest)->Unit(benchmark::kMicrosecond);

// The reciprocals sum to about 1.02, so even a balanced split returns only about 98 percent of the
// outlay.
void BM_TwelveWayNoArbitrage(benchmark::State& state) { run(state, market(0.02, 2), kMillion, 100); }
BENCHMARK(BM_TwelveWayNoArbitrage)->Unit(benchmark::kMicrosecond);

void BM_TwelveWayKeptRows(benchmark::State& state)
{
    std::vector<MarketRow> rows = market(-0.03, 2);
    rows[0].fixed = true;
    // $200,000, a little above the roughly $194,500 that a balanced split would put on this row
    // before commission.
    rows[0].stakeCents = 20'000'000;
    rows[7].commPercent = 5;
    run(state, rows, kMillion, 100);
}
BENCHMARK(BM_TwelveWayKeptRows)->Unit(benchmark::kMicrosecond);

// Arbitrages of 1e-5, 1e-6 and 1e-7 over prices between 3 and 28, at
// $999,999 in steps of $1 and of one cent, and at $10,000,000.
void BM_TwelveWayThinPrices(benchmark::State& state)
{
    const double arbitrage[] = {1e-5, 1e-6, 1e-7};
    const int64_t investment[] = {kMillion, kTenMillion};
    // Argument 0 picks the arbitrage, argument 1 is the step in cents and argument 2 picks the
    // investment. The lists in ArgsProduct must keep this order; they give 3 * 2 * 2 = 12 runs.
    run(state, thinMarket(arbitrage[state.range(0)]), investment[state.range(2)], state.range(1));
}
BENCHMARK(BM_TwelveWayThinPrices)
    ->ArgsProduct({{0, 1, 2}, {1, 100}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Long prices with heavy commission: many rows near 3009.
void BM_TwelveWayLongPrices(benchmark::State& state)
{
    // One commission for each of the ten long prices below, which run from 3009.5 down to 2946.5
    // in steps of 7. The loop bound must match this list.
    const char* comms[] = {"5", "12.5", "20", "33", "40", "47.5", "55", "62", "68", "75"};
    std::vector<MarketRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(row(std::to_string(3009 - 7 * i) + ".5", comms[i]));
    rows.push_back(row("1.0105"));
    rows.push_back(row("210"));
    run(state, rows, state.range(0) ? kTenMillion : kMillion, state.range(1));
}
BENCHMARK(BM_TwelveWayLongPrices)->ArgsProduct({{0, 1}, {1, 100}})->Unit(benchmark::kMicrosecond);

// The slowest markets multiway_hunt has found, per family and step: odds
// texts with "@" and the commission where there is one.
struct Hunted {
    const char* name;
    int64_t investment, step;
    std::vector<std::string> odds;
};
// The position in this table is the benchmark's argument, so inserting or reordering entries
// renumbers the runs, while appending leaves the earlier numbers alone.
const Hunted kHunted[] = {
    {"thin, cents, $10M", kTenMillion, 1,
        {"15.13", "16.54", "10.27", "15.32", "15.50", "15.19", "8.08", "10.52", "22.60", "23.58", "9.30", "5.971942488"}},
    {"thin, cents, $999,999", kMillion, 1,
        {"12.40", "16.26", "24.65", "26.52", "24.52", "11.21", "26.10", "6.69", "19.15", "11.40", "13.50", "4.035739626"}},
    {"thin, cents, $20,000.01", 2'000'001, 1,
        {"22.46", "11.31", "22.98", "23.51", "8.52", "18.70", "16.46", "15.05", "7.24", "20.71", "18.30", "4.133783359"}},
    {"thin, $1, $10M", kTenMillion, 100,
        {"19.59", "26.75", "9.03", "13.88", "11.88", "8.11", "17.88", "21.39", "22.93", "14.74", "9.51", "4.950074318"}},
    {"thin, $1, $999,999", kMillion, 100,
        {"21.86", "22.96", "15.76", "10.03", "14.68", "18.12", "7.39", "26.12", "14.21", "8.97", "26.78", "4.320803674"}},
    // Found by hand: every price two decimals, as bookmakers quote them.
    {"thin, two-decimal prices, cents, $10M", kTenMillion, 1,
        {"10.52", "11.85", "13.47", "10.13", "10.1", "10.98", "12.11", "13.83", "11.7", "11.46", "13.07", "18.73"}},
    {"thin, cents, $10M, by hand", kTenMillion, 1,
        {"12.35", "11.52", "13.92", "11.15", "13.37", "12.56", "11.08", "13.24", "10.98", "12.88", "11.14",
            "10.86684788143043229475"}},
    // The worst once the thin ones went to the lattice (seeds 1 and 2).
    {"thin, cents, $999,999, lattice", kMillion, 1,
        {"12.11", "17.66", "27.30", "18.65", "16.26", "19.81", "23.20", "25.65", "26.96", "23.16", "8.08", "2.684946759"}},
    {"thin, cents, $999,999, lattice, seed 2", kMillion, 1,
        {"11.05", "19.52", "9.05", "18.27", "14.08", "8.22", "25.58", "20.44", "22.82", "19.53", "14.97", "3.991670373"}},
    {"thin, cents, $20,000.01, lattice", 2'000'001, 1,
        {"19.01", "18.44", "20.80", "17.23", "15.34", "22.54", "8.01", "16.77", "11.13", "12.76", "7.09", "5.441881448"}},
    {"thin, cents, $10M, lattice", kTenMillion, 1,
        {"22.19", "17.98", "15.54", "26.10", "21.59", "26.94", "4.17", "6.27", "27.79", "20.90", "24.78", "5.270597854"}},
    {"thin, $1, $10M, lattice", kTenMillion, 100,
        {"17.75", "18.03", "23.12", "27.77", "9.57", "14.29", "5.33", "8.76", "18.25", "6.87", "7.69", "435.288746804"}},
    // The worst of seeds 29 and 31 once the hunt printed every market over its bound.
    {"thin, cents, $999,999, seed 31", kMillion, 1,
        {"10.72", "10.27", "23.05", "17.53", "6.96", "18.01", "6.75", "9.57", "8.44", "14.96", "14.08", "1386.754242660"}},
    {"thin, cents, $999,999, seed 31 b", kMillion, 1,
        {"23.21", "16.02", "13.07", "22.89", "15.27", "8.43", "25.96", "13.63", "5.27", "14.84", "4.53", "2467.488339982"}},
    {"thin, cents, $999,999, seed 29", kMillion, 1,
        {"27.61", "23.41", "8.06", "9.44", "20.89", "7.92", "17.14", "23.80", "18.49", "22.21", "3.18", "333.677372655"}},
    {"thin, cents, $999,999, seed 29 b", kMillion, 1,
        {"23.46", "23.48", "8.60", "8.86", "20.70", "21.05", "19.71", "16.47", "27.57", "22.44", "17.78", "2.930024889"}},
    {"long, cents, $10M", kTenMillion, 1,
        {"3001.54@38.1", "2992.10@36.6", "3029.69@48.1", "3001.26@66.1", "2988.09@17.8", "2996.50@53.3",
            "3000.86@14.0", "2997.65@38.6", "3024.38@38.3", "3012.68@59.7", "2993.96@40.1", "1.006696329"}},
    {"long, $1, $10M", kTenMillion, 100,
        {"3013.77@54.3", "2991.67@12.1", "3026.08@6.5", "3011.93@57.8", "3010.36@60.7", "3028.92@59.8", "36.63",
            "36.34", "21.69", "34.95", "39.50", "1.188725324"}},
};

void BM_TwelveWayHunted(benchmark::State& state)
{
    const Hunted& h = kHunted[state.range(0)];
    std::vector<MarketRow> rows;
    for (const std::string& text : h.odds) {
        const size_t at = text.find('@');
        rows.push_back(at == std::string::npos ? row(text) : row(text.substr(0, at), text.substr(at + 1)));
    }
    state.SetLabel(h.name);
    run(state, rows, h.investment, h.step);
}
// DenseRange includes its upper end, hence the - 1. The range follows the table's size, so a new
// entry is run without a change here.
BENCHMARK(BM_TwelveWayHunted)->DenseRange(0, std::size(kHunted) - 1)->Unit(benchmark::kMillisecond);

// Small markets against the search over every split.
std::vector<MarketRow> smallMarket() { return {row("2.60"), row("3.60", "5"), row("+240")}; }

// $300 in steps of $1. The amounts must equal those in BM_SmallEverySplit for the two timings to
// be comparable.
void BM_SmallBest(benchmark::State& state) { run(state, smallMarket(), 30000, 100); }
BENCHMARK(BM_SmallBest)->Unit(benchmark::kMicrosecond);

// Tries every triple of whole-dollar stakes totalling at most $300, which is 4,590,551 splits per
// iteration. Money may stay unstaked, since the loops bound the total rather than fix it.
void BM_SmallEverySplit(benchmark::State& state)
{
    const std::vector<MarketRow> rows = smallMarket();
    std::vector<Exact> perUnit;
    for (const MarketRow& r : rows)
        perUnit.push_back(calc::returnPerUnit(r));
    const int64_t investment = 30000;
    const int64_t step = 100;
    for (auto _ : state) {
        // A floor to start from. The first split, all zeros, already scores 0, so the final best
        // is never negative.
        Exact best = -investment;
        for (int64_t a = 0; a <= investment; a += step)
            for (int64_t b = 0; a + b <= investment; b += step)
                for (int64_t c = 0; a + b + c <= investment; c += step) {
                    Exact smallest = perUnit[0] * a;
                    // GMP's products are expression objects rather than Exact values, so std::min
                    // needs its type spelled out to compare them.
                    smallest = std::min<Exact>(smallest, perUnit[1] * b);
                    smallest = std::min<Exact>(smallest, perUnit[2] * c);
                    // What the worst outcome pays back, less everything staked: returns of 260,
                    // 255 and 270 on a total of 250 give 5.
                    const Exact g = smallest - (a + b + c);
                    if (g > best)
                        best = g;
                }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_SmallEverySplit)->Unit(benchmark::kMillisecond);

} // namespace

// Expands to main, so it has to stand outside the namespace. The BENCHMARK lines above have
// registered their functions during static initialization, before main runs them.
BENCHMARK_MAIN();
