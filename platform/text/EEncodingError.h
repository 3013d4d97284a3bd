#pragma once

#include "platform/core/Exception.h"

// A text encoding that the system lacks, or bytes that a strict encoding cannot decode.
class EEncodingError : public Exception
{
public:
    using Exception::Exception;
};
