/*
 * Forwards each data-set notification the link receives to the matching Link method of its grid.
 * The field of a record change is dropped, so the grid treats a change to any field of the record
 * the same way.
 */
#include "platform/widgets/TDataGridLink.h"

#include "platform/widgets/TDataGrid.h"

void TDataGridLink::ActiveChanged()
{
    FGrid->LinkActive();
}

void TDataGridLink::DataSetChanged()
{
    FGrid->LinkDataChanged();
}

void TDataGridLink::RowInserted(int ViewIndex)
{
    FGrid->LinkRowInserted(ViewIndex);
}

void TDataGridLink::RowRemoved(int ViewIndex)
{
    FGrid->LinkRowRemoved(ViewIndex);
}

void TDataGridLink::RecordChanged(TField *Field)
{
    Q_UNUSED(Field);
    FGrid->LinkRecordChanged();
}

void TDataGridLink::DataSetScrolled()
{
    FGrid->LinkScrolled();
}

void TDataGridLink::StateChanged()
{
    FGrid->LinkStateChanged();
}

void TDataGridLink::LayoutChanged()
{
    FGrid->LinkLayoutChanged();
}
