#pragma once

#include "platform/core/Exception.h"

#include <functional>

// The worker thread could not be created.
class EThreadError : public Exception
{
public:
    using Exception::Exception;
};

// A thread that runs one procedure and frees itself when the procedure returns.
// Nobody joins it: whatever the procedure needs beyond its own run must be kept alive by
// references that the procedure holds (they are released on the worker thread at its end).
// An exception that escapes the procedure ends the thread and is dropped there.
class TAnonymousThread
{
public:
    using TProc = std::function<void()>;

    // Starts Proc on a new thread. Raises EThreadError when the system refuses the thread;
    // Proc is then released on the calling thread without having run.
    static void Start(TProc Proc);

    TAnonymousThread() = delete;
};
