/*
 * Prices a market in exact fractions and shares money over it so that its outcomes return alike.
 * Everything rests on returnPerUnit: evaluateMarket multiplies it by a stake to get a return, and
 * splitMarket divides a common return by it to get a stake.
 */
#include "multiway.h"

#include <algorithm>

#include "calc_error.h"

namespace calc {

Exact adjustedOdds(const MarketRow& row)
{
    return (1 - row.commPercent / 100) * (row.odds - 1) + 1;
}

Exact returnPerUnit(const MarketRow& row)
{
    const Exact adjusted = adjustedOdds(row);
    return row.freeBet ? Exact(adjusted - 1) : adjusted;
}

Exact marketArbPercent(std::span<const MarketRow> rows)
{
    Exact sum = 0;
    for (const MarketRow& row : rows)
        sum += exactDiv(1, adjustedOdds(row));
    return sum * 100;
}

MarketResult evaluateMarket(std::span<const MarketRow> rows)
{
    MarketResult result;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Exact r = returnPerUnit(rows[i]) * rows[i].stakeCents;
        result.returns.push_back(r);
        if (!rows[i].freeBet)
            result.total += rows[i].stakeCents;
    }
    const auto smallest = std::min_element(result.returns.begin(), result.returns.end());
    // With no rows there is no smallest return, and the guarantee is 0.
    result.guaranteed = (smallest == result.returns.end() ? Exact(0) : *smallest) - result.total;
    return result;
}

std::vector<int64_t> splitMarket(std::span<const MarketRow> rows, const Exact& investmentCents)
{
    const bool anyKept = std::any_of(rows.begin(), rows.end(), [](const MarketRow& r) { return r.kept(); });
    Exact level;
    if (anyKept) {
        bool first = true;
        for (const MarketRow& row : rows) {
            if (!row.kept())
                continue;
            const Exact r = returnPerUnit(row) * row.stakeCents;
            // A higher level would cost more without raising the smallest return, which this kept
            // row caps.
            if (first || r < level)
                level = r;
            first = false;
        }
    } else {
        // No kept row means no free bet: every stake is money.
        Exact unitsPerReturn = 0;
        for (const MarketRow& row : rows)
            unitsPerReturn += exactDiv(1, returnPerUnit(row));
        // Returns per unit of 2 and 4 need 3/4 of a cent per cent returned: 7500 gives level
        // 10000, staked 5000 and 2500.
        level = exactDiv(investmentCents, unitsPerReturn);
    }
    std::vector<int64_t> stakes;
    // Each stake rounds alone, so the sum can miss the investment: 100 cents over three rows
    // returning 3 gives 33 each.
    for (const MarketRow& row : rows)
        stakes.push_back(row.kept() ? row.stakeCents : roundToCents(exactDiv(level, returnPerUnit(row)) / 100));
    return stakes;
}

} // namespace calc
