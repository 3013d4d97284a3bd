#pragma once

#include <QtGlobal>

// The message-aware wait of a thread that runs a Qt event loop (the user-interface thread).

enum class TMessageWaitResult {
    Input,   // an event arrived for the calling thread (it may already have been dispatched)
    Timeout, // the time ran out with nothing arriving
};

// Blocks the calling thread until an event arrives for it or TimeoutMs milliseconds pass.
// The events that end the wait are dispatched on the way out, as Qt's event dispatcher
// cannot wait without handling what woke it; ProcessMessages() then takes the rest.
// On a thread without an event dispatcher nothing can arrive: it sleeps out the time.
TMessageWaitResult MsgWaitForInput(quint32 TimeoutMs);

// Dispatches every event queued for the calling thread, without waiting for more.
void ProcessMessages();
