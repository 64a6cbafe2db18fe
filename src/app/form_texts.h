#pragma once

#include <QString>

#include <string>

// The texts the window's operations share.

// A label holding exactly this has no value: a decimal-odds label reading
// it means its line has no valid odds.
inline const QString kNoValue = QStringLiteral("-");

// A text made by calc/ (plain UTF-8) as a field text.
inline QString fieldText(const std::string& text) { return QString::fromStdString(text); }
