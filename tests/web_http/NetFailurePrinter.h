#pragma once

#include "platform/net/NetFailure.h"

#include <ostream>

// GoogleTest prints a failure kind through this, so that a failed comparison names the kind.
inline void PrintTo(TNetFailure Failure, std::ostream *Out)
{
    static const char *const Names[] = {"None", "HostNotFound", "NoConnection", "TimedOut",
                                        "Stalled", "ConnectionCut", "Incomplete", "Other"};
    const auto Index = static_cast<unsigned>(Failure);
    *Out << (Index < sizeof Names / sizeof *Names ? Names[Index] : "?");
}
