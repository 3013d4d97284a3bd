/*
 * Holds one kind of selection at a time: rows as bookmarks in FRows, columns as guarded pointers,
 * a block given by two bookmarks and two columns, or all or nothing. Each Select method empties
 * the data with ClearData, sets the kind and then calls Changed, which asks the grid, if there is
 * one, to repaint. SelectionType runs TBookmarkList::DropFreed before it reports the kind, which
 * is why FKind is mutable.
 */
#include "platform/widgets/TDBGridSelection.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

TDBGridSelection::TDBGridSelection(TDataGrid *Grid)
    : FGrid(Grid), FRows(this)
{
}

TDBGridSelectionType TDBGridSelection::SelectionType() const
{
    FRows.DropFreed();
    return FKind;
}

QList<TColumn *> TDBGridSelection::Columns() const
{
    QList<TColumn *> Result;
    // Deleted columns leave null guarded pointers, which are skipped, so the result can be shorter
    // than the list given to SelectColumns.
    for (const QPointer<TColumn> &C : FColumns) {
        if (C)
            Result.append(C.data());
    }
    return Result;
}

void TDBGridSelection::ClearData()
{
    FRows.Assign({});
    FColumns.clear();
    FRect = {};
}

void TDBGridSelection::Changed()
{
    if (FGrid)
        FGrid->SelectionChanged();
}

void TDBGridSelection::RowsChanged()
{
    FRows.DropFreed();
    const bool HasRows = !FRows.FStored.isEmpty();
    // Any row turns the selection into a rows selection and drops its columns and block. Losing
    // every row falls back to gstNon, but another kind with no rows stays as it is.
    if (HasRows && FKind != gstRecordBookmarks) {
        FColumns.clear();
        FRect = {};
        FKind = gstRecordBookmarks;
    } else if (!HasRows && FKind == gstRecordBookmarks) {
        FKind = gstNon;
    }
    Changed();
}

void TDBGridSelection::Clear()
{
    // Clearing an empty selection sends no change and causes no repaint.
    if (FKind == gstNon && FRows.FStored.isEmpty())
        return;
    ClearData();
    FKind = gstNon;
    Changed();
}

void TDBGridSelection::SelectAll()
{
    ClearData();
    FKind = gstAll;
    Changed();
}

void TDBGridSelection::SelectColumns(const QList<TColumn *> &Columns)
{
    ClearData();
    for (TColumn *C : Columns)
        FColumns.append(C);
    // An empty column list gives gstNon, not an empty columns selection.
    FKind = FColumns.isEmpty() ? gstNon : gstColumns;
    Changed();
}

void TDBGridSelection::SelectRect(const TBookmark &Top, const TBookmark &Bottom, TColumn *Left, TColumn *Right)
{
    ClearData();
    FRect = {Top, Bottom, Left, Right};
    FKind = gstRectangle;
    Changed();
}

void TDBGridSelection::AssignAsBaseRef(const TDBGridSelection &Source)
{
    if (&Source == this)
        return;
    ClearData();
    // The kind is read through SelectionType so that Source's freed rows are dropped first. On a
    // grid data set without a memory table the kind stays gstRecordBookmarks but no rows are
    // copied.
    FKind = Source.SelectionType();
    switch (FKind) {
    case gstRecordBookmarks:
        // Rows are kept as record identities, which only a memory table offers to filters; a
        // snapshot of a snapshot keeps what it holds.
        if (!Source.FGrid || Source.FGrid->IntMemTable())
            FRows.Assign(Source.FRows.Items());
        break;
    case gstColumns:
        FColumns = Source.FColumns;
        break;
    case gstRectangle:
    case gstAll:
    case gstNon:
        break;
    }
    Changed();
}

bool TDBGridSelection::IsCellSelected(int Row, const TColumn *Column) const
{
    switch (SelectionType()) {
    case gstAll:
        return true;
    case gstNon:
        return false;
    case gstColumns:
        return std::any_of(FColumns.cbegin(), FColumns.cend(),
                           [Column](const QPointer<TColumn> &C) { return C.data() == Column; });
    case gstRecordBookmarks:
    case gstRectangle:
        break;
    }
    // Rows and blocks need the live data set, so without an active link no cell counts as
    // selected.
    const TDataSet *DS = FGrid && FGrid->DataLinkActive() ? FGrid->DataSet() : nullptr;
    if (!DS)
        return false;
    if (FKind == gstRecordBookmarks)
        return FRows.ContainsRecord(DS->RecordAt(Row));
    // A bookmark whose record is gone gives -1 and empties the block. Top and Bottom may come in
    // either order: Top at view row 7 and Bottom at 3 cover rows 3 to 7.
    const int Top = DS->IndexOfRecord(DS->RecordOf(FRect.Top));
    const int Bottom = DS->IndexOfRecord(DS->RecordOf(FRect.Bottom));
    if (Top < 0 || Bottom < 0 || !FRect.Left || !FRect.Right || !Column)
        return false;
    if (Row < std::min(Top, Bottom) || Row > std::max(Top, Bottom))
        return false;
    // Columns are compared by their present Index, so the block follows columns that were moved
    // after it was made.
    const int Left = FRect.Left->Index();
    const int Right = FRect.Right->Index();
    const int Index = Column->Index();
    return Index >= std::min(Left, Right) && Index <= std::max(Left, Right);
}
