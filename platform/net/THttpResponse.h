#pragma once

#include "platform/net/THttpHeaders.h"

#include <QByteArray>
#include <QString>

// The answer to one request, as THttpClient::Send received it.
class THttpResponse
{
public:
    // BodyError, when not empty, says why the body is incomplete; ContentAsBytes then raises it.
    THttpResponse(int StatusCode, THttpHeaders Headers, QByteArray Body, QString BodyError = {});

    int StatusCode() const { return FStatusCode; }
    // The answer's header lines, every one as received (each Set-Cookie line an entry), in order.
    const THttpHeaders &Headers() const { return FHeaders; }
    // The Content-Type header's value; empty when absent.
    QString ContentType() const { return FHeaders.Get(QStringLiteral("Content-Type")); }
    // The whole body, transfer coding (chunked) removed. Raises EHttpError (Incomplete) when the
    // body came short of what the answer declared (its Content-Length, or an unfinished chunked
    // body).
    QByteArray ContentAsBytes() const;

private:
    int FStatusCode;
    THttpHeaders FHeaders;
    QByteArray FBody;
    QString FBodyError;
};
