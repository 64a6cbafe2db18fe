#include "multiway.h"

#include <algorithm>
#include <cctype>

#include "calc_error.h"
#include "odds.h"
#include "stakes.h"
#include "text_format.h"

namespace calc {

double returnPerUnit(const MarketRow& row)
{
    const double adjusted = adjustedOdds(row.odds, row.commPercent);
    return row.freeBet ? checkedSub(adjusted, 1.0) : adjusted;
}

double marketArbPercent(std::span<const MarketRow> rows)
{
    double sum = 0;
    for (const MarketRow& row : rows)
        sum = checkedAdd(sum, checkedDiv(1.0, adjustedOdds(row.odds, row.commPercent)));
    return checkedMul(sum, 100.0);
}

MarketResult evaluateMarket(std::span<const MarketRow> rows)
{
    MarketResult result;
    double smallest = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const double r = checkedMul(returnPerUnit(rows[i]), rows[i].stake);
        result.returns.push_back(r);
        smallest = i == 0 ? r : std::min(smallest, r);
        if (!rows[i].freeBet)
            result.total = checkedAdd(result.total, rows[i].stake);
    }
    result.guaranteed = checkedSub(smallest, result.total);
    return result;
}

std::vector<double> splitMarket(std::span<const MarketRow> rows, double investment)
{
    std::vector<double> stakes;
    const bool anyKept = std::any_of(rows.begin(), rows.end(), [](const MarketRow& r) { return r.kept(); });
    double level = 0;
    if (anyKept) {
        bool first = true;
        for (const MarketRow& row : rows) {
            if (!row.kept())
                continue;
            const double r = checkedMul(returnPerUnit(row), row.stake);
            level = first ? r : std::min(level, r);
            first = false;
        }
    } else {
        // No kept row means no free bet: every stake is money.
        double unitsPerReturn = 0;
        for (const MarketRow& row : rows)
            unitsPerReturn = checkedAdd(unitsPerReturn, checkedDiv(1.0, returnPerUnit(row)));
        level = checkedDiv(investment, unitsPerReturn);
    }
    for (const MarketRow& row : rows)
        stakes.push_back(row.kept() ? row.stake : checkedDiv(level, returnPerUnit(row)));
    return stakes;
}

} // namespace calc
