#pragma once

#include "platform/data/TFilterRecordEvent.h"

#include <QString>

class TMemRecord;
class TMemTableFilterItem;

// What a memory table offers beyond a plain data set: extra record filters that layers add and
// remove without touching the data set's own OnFilterRecord, and record objects as identities.
//
// The view holds the records that every active extra item and the data set's own filter (when
// Filtered) accept. While the view is built each handler is called once per record, with that
// record as Rec() and as the data set's current field values.
class IMemTable
{
public:
    // Adds an item; the table owns it. Rebuilds the view when Active.
    virtual TMemTableFilterItem *AddExtraFilter(const QString &FilterText,
                                                const TFilterRecordEvent &Handler,
                                                bool Active) = 0;
    // Sets the item's text and handler and evaluates the filters again over all records.
    // Nothing when Item is no longer in the table (the pointer is never dereferenced then).
    virtual void RefreshExtraFilter(TMemTableFilterItem *Item, const QString &FilterText,
                                    const TFilterRecordEvent &Handler) = 0;
    // Removes and frees the item and rebuilds the view; nothing when it is absent.
    virtual void RemoveExtraFilter(TMemTableFilterItem *Item) = 0;
    // The current record object (the record being judged while a filter runs); null when none.
    virtual const TMemRecord *Rec() const = 0;
    // Makes Rec the current record when it is in the current view; nothing otherwise.
    virtual void GotoRec(const TMemRecord *Rec) = 0;

protected:
    ~IMemTable() = default;
};
