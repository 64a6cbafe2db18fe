/*
 * Filters a character typed into an odds field, with one rule at its start and another after it.
 */
#include "odds_key.h"

#include "filter_edit.h"

void judgeOddsKey(const FilterEdit& field, QChar& key)
{
    // Backspace must leave early, or the tests below would refuse it.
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
    if ((c == u'/' && text.contains(QLatin1Char('/'))) || (c == u'.' && text.contains(QLatin1Char('.'))) || text.size() >= 6
        || !(c >= u'.' && c <= u'9'))
        key = QChar();
}
