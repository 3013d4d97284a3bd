#pragma once

#include "platform/data/TBookmark.h"

#include <QList>
#include <QSet>

class TDBGridSelection;
class TDataGrid;
class TDataSet;
class TMemRecord;

// The selected rows of a grid as bookmarks (the grid's SelectedRows); part of a TDBGridSelection.
//
// In a grid's own selection the list is read in the order of the data set's view and holds only
// rows that are in the view now: a row that a filter hides is left out while it is hidden and is
// back when the filter goes; a deleted row leaves the list for good, and a rows selection that
// has lost every row is no selection. A list that belongs to no grid (a snapshot) keeps what it
// was given, in that order.
class TBookmarkList
{
public:
    explicit TBookmarkList(TDBGridSelection *Owner);
    TBookmarkList(const TBookmarkList &) = delete;
    TBookmarkList &operator=(const TBookmarkList &) = delete;

    int Count() const;
    // Null when out of range.
    TBookmark Item(int Index) const;
    TBookmark operator[](int Index) const { return Item(Index); }
    const QList<TBookmark> &Items() const;

    bool Contains(const TBookmark &Bookmark) const;
    bool ContainsRecord(const TMemRecord *Rec) const;
    void Add(const TBookmark &Bookmark);
    void Remove(const TBookmark &Bookmark);
    void Clear();

    // Whether the grid's current record is selected; setting it adds or removes it.
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool Value);

private:
    friend class TDBGridSelection;
    friend class TDataGrid;

    void Changed();       // the selection changed: repaint, reorder on next read
    void DataChanged();   // the data set's view changed: reorder on next read
    void Assign(const QList<TBookmark> &Items);
    void Rebuild() const;
    // Forgets the rows whose records have been freed since the last look (grid lists only). The
    // data set counts what it frees, so this costs one comparison while nothing was deleted, and one
    // pass over the list at the first look after deletes, however many rows went before it.
    void DropFreed() const;
    TDataGrid *Grid() const;
    const TDataSet *ActiveDataSet() const;

    TDBGridSelection *FOwner;
    // Mutable: any read first drops the rows that were deleted meanwhile (DropFreed).
    mutable QSet<TBookmark> FSet;
    mutable QList<TBookmark> FStored; // as added
    mutable const TDataSet *FSeenDataSet = nullptr;
    mutable quint64 FSeenFreed = 0;
    mutable QList<TBookmark> FOrdered; // valid ones in view order (grid lists)
    mutable bool FDirty = false;
};
