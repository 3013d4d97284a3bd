#pragma once

#include "platform/core/Exception.h"
#include "platform/net/NetFailure.h"

// A failure of the HTTP layer: an address it cannot take, or an exchange that failed (name
// resolution, connection, time-out, certificate, sending or receiving, a body cut short). Failure
// names the network cause, so that the user can be told it in words of their own; Other for a
// failure of no network cause (a request that cannot be built, an abandoned one, a protocol
// error).
class EHttpError : public Exception
{
public:
    explicit EHttpError(const QString &Message, TNetFailure Failure = TNetFailure::Other)
        : Exception(Message)
        , FFailure(Failure)
    {
    }

    TNetFailure Failure() const noexcept { return FFailure; }

    // The cause that a caught exception stands for: its own for an EHttpError, Other for any
    // other (a body that cannot be decoded, say).
    static TNetFailure FailureOf(const Exception &E)
    {
        const auto *Http = dynamic_cast<const EHttpError *>(&E);
        return Http ? Http->Failure() : TNetFailure::Other;
    }

private:
    TNetFailure FFailure;
};
