/*
 * Keeps a grid selection's rows as bookmarks in two forms: the stored list in the order added,
 * with a set beside it for membership, and an ordered copy that is rebuilt lazily. Add, Remove and
 * Clear edit the list and the set together and call Changed, which marks the copy dirty and asks
 * the owner to repaint; DataChanged only marks it dirty. Items, Count and Item go through Rebuild,
 * which first runs DropFreed to purge bookmarks whose records the data set has freed, then sorts
 * the rest by view index. A list with no grid hands back its stored list untouched.
 */
#include "platform/widgets/TBookmarkList.h"

#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TMemRecord.h"

#include <algorithm>

TBookmarkList::TBookmarkList(TDBGridSelection *Owner)
    : FOwner(Owner)
{
}

TDataGrid *TBookmarkList::Grid() const
{
    return FOwner->Grid();
}

const TDataSet *TBookmarkList::ActiveDataSet() const
{
    const TDataGrid *G = Grid();
    // While the grid's link is inactive no data set is given, so Rebuild leaves the ordered list
    // empty and the current-row methods do nothing.
    return G && G->DataLinkActive() ? G->DataSet() : nullptr;
}

void TBookmarkList::DropFreed() const
{
    const TDataGrid *G = Grid();
    // Unlike ActiveDataSet, this takes the data set even while the link is inactive, so freed
    // records are still purged then.
    const TDataSet *DS = G ? G->DataSet() : nullptr;
    // Comparing the data set and its freed count avoids a pass. E.g. the seen count is 5 and the
    // data set now reports 7: one pass runs and records 7, and later calls return here until
    // another record is freed.
    if (!DS || (DS == FSeenDataSet && DS->RecordsFreed() == FSeenFreed))
        return;
    FSeenDataSet = DS;
    FSeenFreed = DS->RecordsFreed();
    const qsizetype Before = FStored.size();
    // A bookmark whose record no longer resolves leaves the set in the same pass, which keeps the
    // set and the list in step.
    FStored.removeIf([this, DS](const TBookmark &B) {
        if (DS->RecordOf(B))
            return false;
        FSet.remove(B);
        return true;
    });
    // Nothing was removed, so the ordered copy is still right and the dirty flag stays as it was.
    if (FStored.size() == Before)
        return;
    FDirty = true;
    // A record-bookmark selection that has lost its last row becomes no selection, through the
    // owner's kind.
    if (FStored.isEmpty() && FOwner->FKind == gstRecordBookmarks)
        FOwner->FKind = gstNon;
}

void TBookmarkList::Rebuild() const
{
    DropFreed();
    // DropFreed may have set FDirty, so it has to run before this test.
    if (!FDirty)
        return;
    FDirty = false;
    FOrdered.clear();
    const TDataSet *DS = ActiveDataSet();
    if (!DS)
        return;
    std::vector<std::pair<int, TBookmark>> Valid;
    Valid.reserve(static_cast<size_t>(FStored.size()));
    for (const TBookmark &B : FStored) {
        // Bookmarks whose records are not in the view get a negative index and are skipped. They
        // stay in FStored, so they come back once the view shows them again.
        const int Index = DS->IndexOfRecord(DS->RecordOf(B));
        if (Index >= 0)
            Valid.emplace_back(Index, B);
    }
    std::sort(Valid.begin(), Valid.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    FOrdered.reserve(static_cast<qsizetype>(Valid.size()));
    for (const auto &V : Valid)
        FOrdered.append(V.second);
}

const QList<TBookmark> &TBookmarkList::Items() const
{
    // A snapshot list skips the purge and the ordering and returns what Assign or Add gave it.
    if (!Grid())
        return FStored;
    Rebuild();
    return FOrdered;
}

int TBookmarkList::Count() const
{
    return static_cast<int>(Items().size());
}

TBookmark TBookmarkList::Item(int Index) const
{
    const QList<TBookmark> &List = Items();
    // An out-of-range index gives a default-constructed bookmark.
    return Index >= 0 && Index < List.size() ? List.at(Index) : TBookmark{};
}

bool TBookmarkList::Contains(const TBookmark &Bookmark) const
{
    // Looks at the set only; DropFreed does not run first.
    return !Bookmark.IsNull() && FSet.contains(Bookmark);
}

bool TBookmarkList::ContainsRecord(const TMemRecord *Rec) const
{
    // The bookmark is built from the record pointer and its Id, so it matches one that was added
    // for the same record with the same Id.
    return Rec && FSet.contains(TBookmark{Rec, Rec->Id()});
}

void TBookmarkList::Add(const TBookmark &Bookmark)
{
    // Null and duplicate bookmarks are ignored, and the owner is not notified.
    if (Bookmark.IsNull() || FSet.contains(Bookmark))
        return;
    FSet.insert(Bookmark);
    FStored.append(Bookmark);
    Changed();
}

void TBookmarkList::Remove(const TBookmark &Bookmark)
{
    // The set decides membership, so an absent bookmark changes nothing and raises no
    // notification.
    if (!FSet.remove(Bookmark))
        return;
    FStored.removeOne(Bookmark);
    Changed();
}

void TBookmarkList::Clear()
{
    // An empty list returns early, so the owner is not told of a change.
    if (FStored.isEmpty())
        return;
    FSet.clear();
    FStored.clear();
    Changed();
}

void TBookmarkList::Assign(const QList<TBookmark> &Items)
{
    // Replaces both collections without Changed, so the owner is not asked to repaint. Duplicates
    // in Items collapse in the set but stay in the stored list.
    FStored = Items;
    FSet = QSet<TBookmark>(Items.cbegin(), Items.cend());
    FDirty = true;
}

bool TBookmarkList::CurrentRowSelected() const
{
    const TDataSet *DS = ActiveDataSet();
    return DS && Contains(DS->GetBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool Value)
{
    const TDataSet *DS = ActiveDataSet();
    if (!DS)
        return;
    if (Value)
        Add(DS->GetBookmark());
    else
        Remove(DS->GetBookmark());
}

void TBookmarkList::Changed()
{
    FDirty = true;
    // FDirty is set before the owner is told, so anything it reads during RowsChanged gets a
    // freshly ordered list.
    FOwner->RowsChanged();
}

void TBookmarkList::DataChanged()
{
    FDirty = true;
}
