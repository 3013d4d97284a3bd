#pragma once

#include "platform/net/THttpHeaders.h"

#include <QList>
#include <QPair>

using HeaderPairs = QList<QPair<QString, QString>>;

// A header collection's entries as (name, value) pairs in order, for comparing with a table.
inline HeaderPairs Entries(const THttpHeaders &Headers)
{
    HeaderPairs pairs;
    for (const THttpHeaderInfo &h : Headers.AllHeaders())
        pairs.append({h.FName, h.FValue});
    return pairs;
}
