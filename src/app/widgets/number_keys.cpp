/*
 * Judges a typed character against a field's present text and changes it in place, so the caller
 * can read the verdict from the key itself.
 */
#include "number_keys.h"

#include "filter_edit.h"

void judgeOddsKey(const FilterEdit& field, QChar& key)
{
    if (key == QChar(8))
        return;
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    const QString text = field.text();
    const char16_t c = key.unicode();
    if (field.caretPosition() == 0) {
        if (!(c == u'+' || c == u'-' || (c >= u'1' && c <= u'9')))
            key = QChar();
        return;
    }
    // In ASCII '/' lies between '.' and '0', so the one range test admits the point, the slash and
    // the digits.
    if ((c == u'/' && text.contains(QLatin1Char('/'))) || (c == u'.' && text.contains(QLatin1Char('.'))) || text.size() >= 6
        || !(c >= u'.' && c <= u'9'))
        key = QChar();
}

bool judgeAmountKey(const QString& text, QChar& key, qsizetype longest)
{
    if (key == QLatin1Char(','))
        key = QLatin1Char('.');
    const char16_t c = key.unicode();
    const bool accept = text.size() < longest
        && ((c == u'.' && !text.contains(QLatin1Char('.'))) || (c >= u'0' && c <= u'9'));
    if (!accept)
        key = QChar();
    return accept;
}
