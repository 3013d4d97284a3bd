#pragma once

#include "platform/widgets/TBookmarkList.h"

#include <QList>
#include <QPointer>

class TColumn;
class TDataGrid;

// What a grid's selection holds.
enum TDBGridSelectionType {
    gstRecordBookmarks = 0, // whole rows (Rows)
    gstRectangle = 1,       // a block of cells (Rect)
    gstColumns = 2,         // whole columns (Columns)
    gstAll = 3,             // everything
    gstNon = 4,             // nothing
};

// A block of cells: the rows from Top to Bottom and the columns from Left to Right, each pair in
// either order.
struct TDBGridSelectionRect
{
    TBookmark Top;
    TBookmark Bottom;
    QPointer<TColumn> Left;
    QPointer<TColumn> Right;
};

// The user's selection in a grid, or a snapshot of one that belongs to no grid.
class TDBGridSelection
{
public:
    // Grid null: a snapshot that keeps its own lists.
    explicit TDBGridSelection(TDataGrid *Grid = nullptr);
    TDBGridSelection(const TDBGridSelection &) = delete;
    TDBGridSelection &operator=(const TDBGridSelection &) = delete;

    TDataGrid *Grid() const { return FGrid; }
    TDBGridSelectionType SelectionType() const;

    TBookmarkList &Rows() { return FRows; }
    const TBookmarkList &Rows() const { return FRows; }
    // The selected columns (kind gstColumns), in the order given; columns deleted since are gone.
    QList<TColumn *> Columns() const;
    const TDBGridSelectionRect &Rect() const { return FRect; }

    void Clear();
    void SelectAll();
    void SelectColumns(const QList<TColumn *> &Columns);
    void SelectRect(const TBookmark &Top, const TBookmark &Bottom, TColumn *Left, TColumn *Right);

    // Takes over a snapshot of Source: of a rows selection the rows of the view that are selected
    // (on a data set that offers IMemTable; nothing on another data set), of a columns selection
    // its column list, of the other kinds the kind alone. Another kind than before empties this
    // selection first.
    void AssignAsBaseRef(const TDBGridSelection &Source);

    // Whether the cell of the view row Row and Column is inside the selection (grid selections).
    bool IsCellSelected(int Row, const TColumn *Column) const;

private:
    friend class TBookmarkList;
    friend class TDataGrid;

    void ClearData();
    void RowsChanged();
    void Changed();

    TDataGrid *FGrid;
    mutable TDBGridSelectionType FKind = gstNon; // see TBookmarkList::DropFreed
    TBookmarkList FRows;
    QList<QPointer<TColumn>> FColumns;
    TDBGridSelectionRect FRect;
};
