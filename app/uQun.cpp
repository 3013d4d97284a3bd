/*
 * Finds where a Qun text's parenthesized number begins, so messages can cut the name but keep the
 * number.
 */
#include "app/uQun.h"

qsizetype QunNumberStart(const QString &Qun)
{
    if (!Qun.endsWith(QLatin1Char(')')))
        return -1;
    // The last "(" is taken so parentheses inside the name are skipped; "ab)" has none and gives
    // -1.
    return Qun.lastIndexOf(QLatin1Char('('));
}
