/*
 * Rejects CR, LF and NUL in header text; CheckHeaderValues applies that test to each name and
 * value and raises on the first offender.
 */
#include "platform/net/SafeHeaderValue.h"

#include "platform/net/EHttpError.h"
#include "platform/net/THttpHeaders.h"

#include <algorithm>

bool IsSafeHeaderValue(const QString &Value)
{
    // An empty text has nothing to reject and counts as safe.
    return std::none_of(Value.begin(), Value.end(),
                        [](QChar c) { return c == u'\r' || c == u'\n' || c == QChar(u'\0'); });
}

void CheckHeaderValues(const THttpHeaders &Headers)
{
    for (const THttpHeaderInfo &h : Headers.AllHeaders())
        if (!IsSafeHeaderValue(h.FName) || !IsSafeHeaderValue(h.FValue))
            throw EHttpError(QStringLiteral("The request header \"%1\" holds a line break or NUL character; "
                                            "the request was not sent")
                                 .arg(h.FName));
}
