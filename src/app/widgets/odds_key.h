#pragma once

#include <QChar>

class FilterEdit;

// The key filter of every odds field: a sign or a digit 1-9 first, then
// digits, one "." and one "/", six characters at most; the decimal comma
// is taken as the point. A refused key becomes QChar().
void judgeOddsKey(const FilterEdit& field, QChar& key);
