/*
 * Holds one received answer; an incomplete body's reason is kept and raised only when the body is
 * asked for.
 */
#include "platform/net/THttpResponse.h"

#include "platform/net/EHttpError.h"

#include <utility>

THttpResponse::THttpResponse(int StatusCode, THttpHeaders Headers, QByteArray Body, QString BodyError)
    : FStatusCode(StatusCode)
    , FHeaders(std::move(Headers))
    , FBody(std::move(Body))
    , FBodyError(std::move(BodyError))
{
}

QByteArray THttpResponse::ContentAsBytes() const
{
    // Status and headers stay readable even then.
    if (!FBodyError.isEmpty())
        throw EHttpError(FBodyError, TNetFailure::Incomplete);
    return FBody;
}
