#pragma once

#include <QChar>
#include <QString>

class FilterEdit;

// The key filter of every odds field: a sign or a digit 1-9 first, then
// digits, one "." and one "/", six characters at most; the decimal comma
// is taken as the point. A refused key becomes QChar().
void judgeOddsKey(const FilterEdit& field, QChar& key);

// The key filter of the stake and commission fields: digits and one "."
// (the decimal comma taken as the point) while the text is shorter than
// longest. False, with the key made QChar(), when it is refused.
bool judgeAmountKey(const QString& text, QChar& key, qsizetype longest);
