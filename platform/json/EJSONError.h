#pragma once

#include "platform/core/Exception.h"

// A JSON document used in a way its content does not allow: a value of one kind used as
// another, an array index out of range, a required member that is absent.
class EJSONError : public Exception
{
public:
    using Exception::Exception;
};

// A value used as an object or an array while it is of another kind.
class EJSONTypeError : public EJSONError
{
public:
    using EJSONError::EJSONError;
};
