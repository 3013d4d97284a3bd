#pragma once

// What every harness shares: taking texts out of the input, and stopping with a report when an
// invariant does not hold (libFuzzer then saves the input that broke it).
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdio>
#include <cstdlib>

// A text of random length from the input, read as UTF-8 (CR, LF and NUL come through as they are).
inline QString ConsumeText(FuzzedDataProvider &Input)
{
    return QString::fromStdString(Input.ConsumeRandomLengthString());
}

inline QString RemainingText(FuzzedDataProvider &Input)
{
    return QString::fromStdString(Input.ConsumeRemainingBytesAsString());
}

// A text quoted for a report: control characters and everything past ASCII as escapes.
inline std::string Shown(const QString &Text)
{
    std::string out;
    for (const QChar c : Text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            out += char(c.unicode());
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c.unicode());
            out += escape;
        }
    }
    return '"' + out + '"';
}

[[noreturn]] inline void FuzzFail(const char *File, int Line, const char *Condition, const std::string &Detail)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n%s\n", File, Line, Condition, Detail.c_str());
    std::abort();
}

// Stops with the condition, the place and Detail (a std::string expression) when Condition is false.
#define FUZZ_CHECK(Condition, Detail)                                                                 \
    do {                                                                                              \
        if (!(Condition))                                                                             \
            FuzzFail(__FILE__, __LINE__, #Condition, (Detail));                                       \
    } while (false)
