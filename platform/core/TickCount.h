#pragma once

#include <QtGlobal>

#include <functional>

// A millisecond counter that wraps around at 2^32, like the system tick counter that the
// message-aware wait measures against. Waits compute their remaining time as a signed
// 32-bit difference, so a wrap in the middle of a wait changes nothing.
quint32 GetTickCount();

// Replaces the counter's source; an empty function restores the steady clock. Lets a test
// start the counter just before its wrap. Only the thread that waits reads the counter.
void SetTickCountSource(std::function<quint32()> Source);
