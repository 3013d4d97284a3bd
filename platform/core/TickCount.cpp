/*
 * Reads an installable tick source when one is set, else the steady clock in milliseconds; the
 * stored function is read and replaced without a lock.
 */
#include "platform/core/TickCount.h"

#include <chrono>
#include <utility>

namespace {

std::function<quint32()> &TickSource()
{
    static std::function<quint32()> Source;
    return Source;
}

quint32 SteadyTicks()
{
    const auto Now = std::chrono::steady_clock::now().time_since_epoch();
    // Keeping only the low 32 bits is the wrap.
    return static_cast<quint32>(std::chrono::duration_cast<std::chrono::milliseconds>(Now).count());
}

} // namespace

quint32 GetTickCount()
{
    const auto &Source = TickSource();
    // An empty std::function tests false, so clearing the source falls back to the steady clock.
    return Source ? Source() : SteadyTicks();
}

void SetTickCountSource(std::function<quint32()> Source)
{
    TickSource() = std::move(Source);
}
