#pragma once

#include <QString>

#include <string>

// The texts the window's operations share.

// A label holding exactly this has no value: a decimal-odds label reading
// it means its line has no valid odds.
inline const QString kNoValue = QStringLiteral("-");

// The longest free texts. A field re-lays out its whole line at each key,
// so a line of thousands of characters would make typing crawl; these hold
// any team, market or bet title with room to spare.
inline constexpr int kLongestDescription = 250;
inline constexpr int kLongestLogTitle = 250;
// A note holds the trade's generated lines (twelve rows of a multi-way
// trade with long descriptions) and the user's words.
inline constexpr int kLongestLogNote = 20000;

// A text made by calc/ (plain UTF-8) as a field text.
inline QString fieldText(const std::string& text) { return QString::fromStdString(text); }
