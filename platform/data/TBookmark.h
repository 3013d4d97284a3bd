#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <cstddef>
#include <functional>

class TMemRecord;

// A remembered position in a data set: the record and its id. The id tells a live record from
// a later one that happens to reuse a freed address, so a bookmark to a deleted record stays
// invalid. A default-constructed bookmark is null. Compare, hash and copy freely.
struct TBookmark
{
    const TMemRecord *Rec = nullptr;
    quint64 Id = 0;

    bool IsNull() const { return Id == 0; }
    friend bool operator==(const TBookmark &A, const TBookmark &B) { return A.Id == B.Id; }
    friend bool operator!=(const TBookmark &A, const TBookmark &B) { return A.Id != B.Id; }
};

inline size_t qHash(const TBookmark &B, size_t Seed = 0) noexcept
{
    return ::qHash(B.Id, Seed);
}

template <>
struct std::hash<TBookmark>
{
    size_t operator()(const TBookmark &B) const noexcept { return std::hash<quint64>()(B.Id); }
};
