#pragma once

#include "platform/core/Exception.h"

// A failure of the HTTP layer: an address it cannot take, or an exchange that failed (name
// resolution, connection, time-out, certificate, sending or receiving, a body cut short).
class EHttpError : public Exception
{
public:
    using Exception::Exception;
};
