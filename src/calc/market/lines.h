#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bets.h"

namespace calc {

// A selection on one match as bettors read it on a bookmaker's page: the
// match result, an Asian handicap (draw no bet is "home 0"), a goal total,
// a double chance, or a selection of a European handicap (a three-way
// result on the handicapped score).
struct Line {
    enum class Kind { Result, Handicap, Total, DoubleChance, EuropeanHandicap };
    enum class Side { Home, Draw, Away, Over, Under };
    Kind kind = Kind::Result;
    Side side = Side::Home;
    Exact points;       // the handicap on the side (the home team's for a
                        // European handicap) or the goal line, in quarters
    std::string chance; // "1X", "X2" or "12"
};

// Reads an "on" text: "home", "draw", "away", "home -0.25", "away +1.5",
// "home 0", "over 2.5", "under 2.75", "1X", "X2", "12", "home -1 (3-way)",
// "draw (home -1)", "away +1 (3-way)"; case and blanks do not matter, "H",
// "A", "O", "U" stand for the words, and "-0.5,-1" is the quarter line
// -0.75. Throws CalcError saying what is wrong.
Line readLine(std::string_view text);

// Whether a text is meant as a line rather than an outcome's name: it
// starts like one (a side, a total, a double chance).
bool looksLikeLine(std::string_view text);

// How a line settles on a final score, as bookmakers settle: whole lines
// push, half lines never do, quarter lines put half the stake on each
// neighbouring line.
Settlement settleLine(const Line& line, int homeGoals, int awayGoals);

// The outcomes a set of lines settles over: the final scores that give
// every line the same result are one class, named plainly ("Home by 2 or
// more", "Draw", "3 goals", "Home by 1 and 3 goals or more"); classes run
// from the home side's widest win down, fewer goals first.
struct ScoreClasses {
    std::vector<std::string> names;
    std::vector<std::vector<Settlement>> settlements; // [line][class]
};
ScoreClasses classifyScores(const std::vector<Line>& lines);

} // namespace calc
