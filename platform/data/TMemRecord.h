#pragma once

#include "platform/data/TRecordCache.h"

#include <QVariant>

#include <memory>
#include <new>

// One stored record of a data set. It lives in the data set's record pool, is never moved and
// keeps its address from the moment it is posted until it is deleted (or the table is emptied or
// closed), so other layers may keep pointers to it as the record's identity. Only the owning data
// set changes it.
//
// The values follow the record in the same slot: one block per record, and a look at a value
// needs no second pointer.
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
    const QVariant &Value(int Index) const { return Values()[Index]; }
    int ValueCount() const { return FValueCount; }

    // Free for other layers, dropped (reset) whenever the values change.
    mutable std::unique_ptr<TRecordCache> Cache;

private:
    friend class TDataSet;

    // The bytes a record of Count values takes.
    static constexpr size_t SlotSize(size_t Count) { return sizeof(TMemRecord) + Count * sizeof(QVariant); }

    // Builds the record in Slot (SlotSize(Count) bytes), moving the Count values from Source.
    // QVariant's move does not throw.
    TMemRecord(quint64 Id, QVariant *Source, int Count)
        : FId(Id), FValueCount(Count)
    {
        QVariant *Target = Values();
        for (int I = 0; I < Count; ++I)
            new (Target + I) QVariant(std::move(Source[I]));
    }
    ~TMemRecord()
    {
        QVariant *V = Values();
        for (int I = 0; I < FValueCount; ++I)
            V[I].~QVariant();
    }

    QVariant *Values() { return std::launder(reinterpret_cast<QVariant *>(reinterpret_cast<char *>(this) + sizeof(TMemRecord))); }
    const QVariant *Values() const
    {
        return std::launder(reinterpret_cast<const QVariant *>(reinterpret_cast<const char *>(this) + sizeof(TMemRecord)));
    }

    quint64 FId;
    quint32 FVersion = 0;
    int FValueCount;
    bool FInView = false;          // in the data set's current view
    bool FStored = false;          // in the data set's storage (not a record still being posted)
    mutable qint64 FIndexHint = 0; // view index plus the data set's index base when last seen
    quint64 FOrderKey = 0;         // rises along the storage order (see TDataSet::PlaceOrderKey)
};

static_assert(sizeof(TMemRecord) % alignof(QVariant) == 0, "values follow the record without padding");
