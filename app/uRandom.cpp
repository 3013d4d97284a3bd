#include "app/uRandom.h"

#include <QDateTime>

#include <random>

namespace {

std::mt19937_64 &Generator()
{
    static std::mt19937_64 Engine(0);
    return Engine;
}

} // namespace

void Randomize()
{
    Generator().seed(static_cast<std::uint64_t>(QDateTime::currentMSecsSinceEpoch()));
}

double Random()
{
    // 53 random bits over 2^53: every value is exact and below 1.
    return static_cast<double>(Generator()() >> 11) * 0x1.0p-53;
}
