// A key in an Offers window's form: the fields read, the job's market
// solved and its figures made into texts. Each must take at most 1 ms.
#include <benchmark/benchmark.h>

#include "market/jobs/matched_bet.h"

namespace {

void matchedBetKey(benchmark::State& state, calc::OfferJob job, const char* shift)
{
    const calc::MatchedBetTexts texts{"10", "6.0", "6.2", "2", shift};
    for (auto _ : state) {
        calc::MatchedBet bet;
        std::string problem;
        if (!calc::readMatchedBet(job, texts, bet, problem))
            state.SkipWithError(problem.c_str());
        const calc::MatchedBetShown shown = calc::matchedBetShown(bet, calc::solveMatchedBet(bet));
        benchmark::DoNotOptimize(shown.layStake);
    }
}

} // namespace

BENCHMARK_CAPTURE(matchedBetKey, qualifying, calc::OfferJob::QualifyingBet, "0")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(matchedBetKey, free_not_returned_shifted, calc::OfferJob::FreeBetNotReturned, "-37")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(matchedBetKey, free_returned, calc::OfferJob::FreeBetReturned, "0")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
