/*
 * Both lookups scan every header in arrival order, matching names without regard to letter case.
 */
#include "tests/support/RecordedRequest.h"

QByteArray RecordedRequest::Header(const QByteArray &Name) const
{
    for (const auto &h : Headers)
        if (h.first.compare(Name, Qt::CaseInsensitive) == 0)
            return h.second;
    // Empty both when absent and when the header was sent with no value.
    return {};
}

int RecordedRequest::HeaderCount(const QByteArray &Name) const
{
    int count = 0;
    for (const auto &h : Headers)
        if (h.first.compare(Name, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}
