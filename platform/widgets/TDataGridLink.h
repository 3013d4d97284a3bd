#pragma once

#include "platform/data/TDataLink.h"

class TDataGrid;

// The grid's observer of its data set: passes each notification on to the grid.
class TDataGridLink : public TDataLink
{
public:
    explicit TDataGridLink(TDataGrid *Grid) : FGrid(Grid) {}

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void RowInserted(int ViewIndex) override;
    void RowRemoved(int ViewIndex) override;
    void RecordChanged(TField *Field) override;
    void DataSetScrolled() override;
    void StateChanged() override;
    void LayoutChanged() override;

private:
    TDataGrid *FGrid;
};
