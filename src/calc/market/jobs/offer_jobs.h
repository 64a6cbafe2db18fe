#pragma once

#include <array>
#include <string>

namespace calc {

// The bettor's jobs, in the order the Offers window's picker lists them.
enum class OfferJob {
    QualifyingBet,
    FreeBetNotReturned,
    FreeBetReturned,
    Refund,
    EachWay,
    ExtraPlace,
    Accumulator,
    EarlyPayout,
    Dutching,
    LayDutching,
    Hedge,
};
inline constexpr int kOfferJobCount = 11;

// The picker's text of a job: "Qualifying bet", "Free bet (stake not returned)", ...
std::string offerJobName(OfferJob job);
// Whether the job has its preset here yet.
bool offerJobAvailable(OfferJob job);

} // namespace calc
