#pragma once

#include "platform/core/Exception.h"

// Misuse of a data set: a field that does not exist, a write outside edit or insert, a post
// with nothing to post, a bookmark to a record that is gone. The data set is left as it was.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};
