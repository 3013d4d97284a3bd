#pragma once

#include "platform/data/TRecordCache.h"

#include <QVariant>

#include <memory>
#include <vector>

// One stored record of a data set. It lives on the heap, is never moved and keeps its address
// from the moment it is posted until it is deleted (or the table is emptied or closed), so other
// layers may keep pointers to it as the record's identity. Only the owning data set changes it.
class TMemRecord
{
public:
    TMemRecord(const TMemRecord &) = delete;
    TMemRecord &operator=(const TMemRecord &) = delete;

    // Unique within the process, never reused; a bookmark is made of it.
    quint64 Id() const { return FId; }
    // Bumped each time the stored values change.
    quint32 Version() const { return FVersion; }
    // The stored value of field Index (null QVariant for a null field). While the record is
    // being edited this is still the stored value; TDataSet::RecordValue shows the edit buffer.
    const QVariant &Value(int Index) const { return FValues[static_cast<size_t>(Index)]; }
    int ValueCount() const { return static_cast<int>(FValues.size()); }

    // Free for other layers, dropped (reset) whenever the values change.
    mutable std::unique_ptr<TRecordCache> Cache;

private:
    friend class TDataSet;

    TMemRecord(quint64 Id, std::vector<QVariant> Values)
        : FId(Id), FValues(std::move(Values))
    {
    }

    quint64 FId;
    quint32 FVersion = 0;
    bool FInView = false;          // in the data set's current view
    mutable qint64 FIndexHint = 0; // view index plus the data set's index base when last seen
    quint64 FOrderKey = 0;         // rises along the storage order (see TDataSet::PlaceOrderKey)
    std::vector<QVariant> FValues;
};
