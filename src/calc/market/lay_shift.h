#pragma once

#include <cstddef>

#include "bets.h"
#include "market_split.h"

namespace calc {

// The lay's stake in whole cents that guarantees the most, every other
// stake as given (kept): the split's, or the cent beside it where that
// guarantees more (the split rounds to the nearest cent, and a cent one
// way can cost the liability while the other costs only the backer's
// stake). Of two alike the smaller. Throws CalcError when the bet is not a lay
// that wins or loses whole.
int64_t mostGuaranteedLayCents(const Market& market, size_t layIndex);

// The lay shift as bettors mean it, for any kind of back bet: underlay
// lays less (more profit if the lay loses, less if it wins), overlay lays
// more. Of the two lay stakes at which one side breaks even (the lay's
// outcome happening, or any other), -100 is the smaller and 100 the
// larger, each in whole cents on the side where that side's profit,
// exactly, is still 0 or more, and never below 0 (not laying). Between
// them the stake moves linearly from the lay's stake as given (the
// equal-profit split's) to each end, rounded to the nearest cent. The
// other stakes are as given. Throws CalcError when the bet is not a lay
// that wins or loses whole.
LayShift shiftLayBetweenBreakEvens(const Market& market, size_t layIndex, int shift);

} // namespace calc
