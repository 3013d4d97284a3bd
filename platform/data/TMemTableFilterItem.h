#pragma once

#include "platform/data/TFilterRecordEvent.h"

#include <QString>

// One extra record filter of a memory table: its filter text (kept, not evaluated), its handler
// and whether it takes part in the view. Owned by the table; see IMemTable.
class TMemTableFilterItem
{
public:
    const QString &FilterText() const { return FFilterText; }
    const TFilterRecordEvent &Handler() const { return FHandler; }
    bool Active() const { return FActive; }

private:
    friend class TMemTable;
    TMemTableFilterItem(const QString &FilterText, const TFilterRecordEvent &Handler, bool Active)
        : FFilterText(FilterText), FHandler(Handler), FActive(Active)
    {
    }

    QString FFilterText;
    TFilterRecordEvent FHandler;
    bool FActive;
};
