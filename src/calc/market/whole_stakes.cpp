#include "whole_stakes.h"

#include "calc_error.h"

namespace calc {

WholeStakes bestWholeStakes(const WholeStakesQuery& query)
{
    checkMarket(*query.market);
    return {};
}

} // namespace calc
