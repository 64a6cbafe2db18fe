/*
 * Passes pasted text through calc's normalisers, converting to UTF-8 std::string and back on the
 * way.
 */
#include "pasted_number.h"

#include "number_text.h"

QString pastedNumberText(const QString& pasted)
{
    return QString::fromStdString(calc::normaliseNumberText(pasted.toStdString()));
}

QString pastedOddsText(const QString& pasted)
{
    return QString::fromStdString(calc::normaliseOddsText(pasted.toStdString()));
}
