/*
 * Gives each job its display name and tells which jobs can be worked out.
 */
#include "offer_jobs.h"

namespace calc {

std::string offerJobName(OfferJob job)
{
    // Indexed by the enum's value, so the order must follow OfferJob. A name left out would leave
    // a null pointer at the end.
    static const std::array<const char*, kOfferJobCount> names = {
        "Qualifying bet",
        "Free bet (stake not returned)",
        "Free bet (stake returned)",
        "Refund if it loses",
        "Each-way",
        "Extra place",
        "Accumulator (lay as you go)",
        "Early payout (2UP)",
        "Dutching",
        "Lay dutching",
        "Hedge / green up",
    };
    const int index = static_cast<int>(job);
    return index >= 0 && index < kOfferJobCount ? names[static_cast<size_t>(index)] : "";
}

bool offerJobAvailable(OfferJob job)
{
    // The same three jobs that readMatchedBet accepts; the two lists must change together.
    return job == OfferJob::QualifyingBet || job == OfferJob::FreeBetNotReturned || job == OfferJob::FreeBetReturned;
}

} // namespace calc
