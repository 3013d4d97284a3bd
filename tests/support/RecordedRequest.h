#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One request as the local test server received it: the request line split into its three parts,
// the header lines in the order and letter case they arrived, and the body.
struct RecordedRequest
{
    QByteArray Method;
    QByteArray Target;   // the request target as sent, e.g. "/page?x=1"
    QByteArray Version;  // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
    QByteArray Head;     // the request line and header lines exactly as received

    // The value of the first header of that name (letter case ignored); empty when absent.
    QByteArray Header(const QByteArray &Name) const;
    // How many header lines carry that name (letter case ignored).
    int HeaderCount(const QByteArray &Name) const;
    bool HasHeader(const QByteArray &Name) const { return HeaderCount(Name) > 0; }
};
