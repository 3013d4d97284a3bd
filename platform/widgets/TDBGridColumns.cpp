/*
 * Keeps the grid's columns in display order in a vector of owning pointers and tells the owning
 * grid of every structural change: additions, deletions and clears through
 * ColumnsStructureChanged, reorders through ColumnMoved. A column taken out of the collection, or
 * still in it when the collection is destroyed, first has its FCollection set to null.
 */
#include "platform/widgets/TDBGridColumns.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDataGrid.h"

TDBGridColumns::TDBGridColumns(TDataGrid *Grid)
    : FGrid(Grid)
{
}

TDBGridColumns::~TDBGridColumns()
{
    // The columns must not call back into a grid that is going away.
    for (auto &C : FItems)
        C->FCollection = nullptr;
}

TColumn *TDBGridColumns::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

TColumn *TDBGridColumns::Add()
{
    // The new column is given this collection and is already in the list when the grid is told, so
    // the grid's reset counts it.
    FItems.push_back(std::unique_ptr<TColumn>(new TColumn(this)));
    TColumn *Column = FItems.back().get();
    FGrid->ColumnsStructureChanged();
    return Column;
}

TColumn *TDBGridColumns::Add(const QString &FieldName)
{
    // Add has already notified the grid by the time the field name is set.
    TColumn *Column = Add();
    Column->SetFieldName(FieldName);
    return Column;
}

void TDBGridColumns::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        return;
    // Taken out first so that the grid never sees a column that is being destroyed.
    std::unique_ptr<TColumn> Gone = std::move(FItems[static_cast<size_t>(Index)]);
    FItems.erase(FItems.begin() + Index);
    Gone->FCollection = nullptr;
    FGrid->ColumnsStructureChanged();
}

void TDBGridColumns::Clear()
{
    if (FItems.empty())
        return;
    std::vector<std::unique_ptr<TColumn>> Gone;
    // Swapping empties FItems before the grid is told, and the columns themselves are destroyed
    // only when Gone goes out of scope, after ColumnsStructureChanged.
    Gone.swap(FItems);
    for (auto &C : Gone)
        C->FCollection = nullptr;
    FGrid->ColumnsStructureChanged();
}

void TDBGridColumns::Move(int From, int To)
{
    if (From < 0 || From >= Count())
        return;
    // A target past either end is clamped: with 5 columns, Move(1, 9) puts the column last, at 4.
    // Erasing and then inserting at To leaves the column at index To, so Move(0, 2) turns A B C D
    // into B C A D.
    To = std::clamp(To, 0, Count() - 1);
    if (From == To)
        return;
    std::unique_ptr<TColumn> Moving = std::move(FItems[static_cast<size_t>(From)]);
    FItems.erase(FItems.begin() + From);
    FItems.insert(FItems.begin() + To, std::move(Moving));
    FGrid->ColumnMoved(From, To);
}

int TDBGridColumns::IndexOf(const TColumn *Column) const
{
    for (size_t I = 0; I < FItems.size(); ++I) {
        if (FItems[I].get() == Column)
            return static_cast<int>(I);
    }
    return -1;
}

TColumn *TDBGridColumns::FindByFieldName(const QString &FieldName) const
{
    for (const auto &C : FItems) {
        if (C->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0)
            return C.get();
    }
    return nullptr;
}
