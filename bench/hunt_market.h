// A market of the market engine as one line of text, as market_hunt prints
// it and market_bench reads it back. Words, blank separated:
//   inv=CENTS step=CENTS target=CENTS  the query (999,999 and $1 unless said)
//   paid                               paid as bookmakers round
//   cover=0,3                          the outcomes brought to break-even
//   outcomes=N                         outcomes no bet names still count
//   B0@2.04/2  L3@12.41/0              a back or lay on an outcome, at a
//                                      price, with a commission in percent
//   B[home_-0.25]@1.90/0               a line ('_' for a blank); a market
//                                      of lines settles over its score classes
// and after a bet's price and commission, any of: *RATE (its currency's
// rate), sCENTS (its own step), mCENTS (its maximum), n (paid to the
// nearest cent), kCENTS (a kept stake), fCENTS (a free bet's stake).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "market/lines.h"

namespace hunt {

struct MarketQuery {
    calc::Market market;
    int64_t investmentCents = 99'999'900;
    int64_t stepCents = 100;
    int64_t targetCents = 0; // 0: none
};

inline int64_t numberAfter(const std::string& word, size_t at, size_t& end)
{
    end = at;
    while (end < word.size() && (std::isdigit(static_cast<unsigned char>(word[end])) != 0))
        ++end;
    if (end == at)
        throw std::runtime_error("a number is missing in " + word);
    return std::stoll(word.substr(at, end - at));
}

inline MarketQuery readMarket(const std::string& text)
{
    MarketQuery q;
    calc::Market& m = q.market;
    std::vector<std::string> lineTexts;
    int outcomes = 0;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        if (word.rfind("inv=", 0) == 0) {
            q.investmentCents = std::stoll(word.substr(4));
            continue;
        }
        if (word.rfind("step=", 0) == 0) {
            q.stepCents = std::stoll(word.substr(5));
            continue;
        }
        if (word.rfind("target=", 0) == 0) {
            q.targetCents = std::stoll(word.substr(7));
            continue;
        }
        if (word == "paid") {
            m.paidRounding = true;
            continue;
        }
        if (word.rfind("outcomes=", 0) == 0) {
            outcomes = std::stoi(word.substr(9));
            continue;
        }
        if (word.rfind("cover=", 0) == 0) {
            std::istringstream list(word.substr(6));
            std::string o;
            while (std::getline(list, o, ',')) {
                const size_t outcome = std::stoul(o);
                if (m.covered.size() <= outcome)
                    m.covered.resize(outcome + 1, false);
                m.covered[outcome] = true;
            }
            continue;
        }
        calc::Bet bet;
        bet.side = word[0] == 'L' ? calc::BetSide::Lay : calc::BetSide::Back;
        size_t at = 1;
        if (word[1] == '[') {
            const size_t close = word.find(']');
            std::string line = word.substr(2, close - 2);
            std::replace(line.begin(), line.end(), '_', ' ');
            lineTexts.push_back(line);
            at = close + 1;
        } else {
            size_t end = at;
            bet.outcome = static_cast<int>(numberAfter(word, at, end));
            at = end;
        }
        if (word[at] != '@')
            throw std::runtime_error("no price in " + word);
        size_t end = word.find_first_not_of("0123456789.", at + 1);
        bet.price = calc::exactDecimal(word.substr(at + 1, end - at - 1));
        at = end;
        if (at < word.size() && word[at] == '/') {
            end = word.find_first_not_of("0123456789.", at + 1);
            bet.commPercent = calc::exactDecimal(word.substr(at + 1, end - at - 1));
            at = end;
        }
        while (at < word.size()) {
            const char c = word[at];
            if (c == '*') {
                end = word.find_first_not_of("0123456789.", at + 1);
                bet.rate = calc::exactDecimal(word.substr(at + 1, end - at - 1));
            } else if (c == 'n') {
                bet.roundNearest = true;
                end = at + 1;
            } else if (c == 's') {
                bet.stepCents = numberAfter(word, at + 1, end);
            } else if (c == 'm') {
                bet.maxCents = numberAfter(word, at + 1, end);
            } else if (c == 'k') {
                bet.kept = true;
                bet.stakeCents = numberAfter(word, at + 1, end);
            } else if (c == 'f') {
                bet.kind = calc::BetKind::FreeBet;
                bet.stakeCents = numberAfter(word, at + 1, end);
            } else {
                throw std::runtime_error("unknown mark in " + word);
            }
            at = end;
        }
        outcomes = std::max(outcomes, bet.outcome + 1);
        m.bets.push_back(bet);
    }
    if (!lineTexts.empty()) {
        std::vector<calc::Line> lines;
        for (const std::string& t : lineTexts)
            lines.push_back(calc::readLine(t));
        const calc::ScoreClasses classes = calc::classifyScores(lines);
        outcomes = static_cast<int>(classes.names.size());
        for (size_t i = 0; i < m.bets.size(); ++i)
            m.bets[i].settlements = classes.settlements[i];
    }
    m.outcomeCount = outcomes;
    if (!m.covered.empty())
        m.covered.resize(static_cast<size_t>(outcomes), false);
    return q;
}

} // namespace hunt
