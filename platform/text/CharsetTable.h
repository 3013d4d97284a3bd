#pragma once

#include <QString>

#include <cstddef>
#include <span>

// One name of a character set (IANA name or alias, or a further name that Windows code page lists
// know) with its Windows code page number; 0 when no Windows code page stands for it.
struct TCharsetRow
{
    const char *Name;
    unsigned short CodePage;
};

// The whole table, sorted by the lower-case name.
std::span<const TCharsetRow> CharsetTable();

// The code page of a charset name, matched without regard to letter case. A name the table does
// not hold, an empty name, and a name it holds without a code page all give 0.
unsigned short CharsetToCodePage(const QString &Name);
