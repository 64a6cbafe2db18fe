#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exact.h"

namespace calc {

// The small rules for the multi-way window's texts, amounts and
// currencies, on UTF-8 texts as the fields hold them.

// The text without the blanks at either end, blanks as the window's fields
// count them (ASCII blanks and controls 9 to 13, U+0085 and Unicode's
// separators).
std::string trimmedText(std::string_view text);

// Blanks at the ends gone and each run of blanks inside one space, as the
// labels show names.
std::string simplifiedText(std::string_view text);
// The name cut to most UTF-16 units (as the window's fields count), an
// ellipsis for the rest; each character whole.
std::string shortenedText(std::string name, size_t most);
std::string joinedText(const std::vector<std::string>& parts, std::string_view between);

// An amount as typed, without "$" and blanks and without the sign of a
// row's currency written in front ("€", "A$", "CHF "): what a copy puts on
// the clipboard and what the market form reads.
std::string bareAmount(std::string_view text);

// An amount in whole cents: digits, then at most two decimals; nullopt for
// anything else or more than wholeDigits digits before the point.
std::optional<int64_t> centsOf(std::string_view text, int wholeDigits);

// A currency code as typed: three letters, any case.
bool isCurrencyCode(std::string_view code);

// Whether two codes name the same currency, case aside.
bool sameCurrency(std::string_view a, std::string_view b);

// The text in capitals (ASCII and Latin-1 letters; other letters as they are).
std::string upperText(std::string_view text);

// The sign written before an amount of a currency: "$" for USD, "€" for
// EUR, and the code and a space ("CHF ") for a currency without a sign of
// its own. An empty code is the dollar the window has always shown.
std::string currencySign(std::string_view code);

// The sign of a row's money: its own currency's, or the base currency's
// where it has none or the same.
std::string rowCurrencySign(std::string_view rowCode, std::string_view baseCode);

// cents as money of a currency: "€-12.34", the way "$-12.34" is written.
std::string moneyWithSign(const Exact& cents, std::string_view sign);

} // namespace calc
