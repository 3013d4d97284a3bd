#include "tests/model/GridRules.h"

#include <algorithm>

QString TGridRules::CellText(const TValues &V, int Column)
{
    switch (Column) {
    case 0:
        return V.Group;
    case 1:
        return V.Name;
    default:
        return QString::number(V.Num);
    }
}

// ---- What the user sees

QList<int> TGridRules::View() const
{
    QList<int> Keys;
    for (const TRow &R : FRows) {
        if (R.Shown)
            Keys.append(R.Key);
    }
    return Keys;
}

std::optional<int> TGridRules::Current() const
{
    return FCurrent;
}

int TGridRules::CurrentIndex() const
{
    return FCurrent ? static_cast<int>(View().indexOf(*FCurrent)) : -1;
}

QList<int> TGridRules::SelectedRows() const
{
    QList<int> Keys;
    for (const int Key : View()) {
        if (FSelected.count(Key))
            Keys.append(Key);
    }
    return Keys;
}

// ---- Helpers

const TGridRules::TRow *TGridRules::Find(std::optional<int> Key) const
{
    if (!Key)
        return nullptr;
    for (const TRow &R : FRows) {
        if (R.Key == *Key)
            return &R;
    }
    return nullptr;
}

int TGridRules::StorageIndex(int Key) const
{
    for (size_t I = 0; I < FRows.size(); ++I) {
        if (FRows[I].Key == Key)
            return static_cast<int>(I);
    }
    return -1;
}

// A row passes when the upper-cased keyword is in the upper-cased text of a visible column, each
// column on its own; the empty keyword passes a row with an empty text. A keyword that was narrowed
// to selected rows passes no other row.
bool TGridRules::Passes(const TRow &Row) const
{
    if (FSnapshot && !FSnapshot->count(Row.Key))
        return false;
    const QString Key = FKeyword.toUpper();
    for (int C = 0; C < ColumnCount; ++C) {
        if (!ColumnVisible(C))
            continue;
        const QString Text = CellText(Row.Values, C).toUpper();
        if (Key.isEmpty() ? Text.isEmpty() : Text.contains(Key))
            return true;
    }
    return false;
}

// The filter changed: every row is judged again; the current row stays when it is still shown,
// otherwise the first row becomes current.
void TGridRules::FilterAll()
{
    for (TRow &R : FRows)
        R.Shown = !FFiltering || Passes(R);
    FHiddenInsert.reset();
    const TRow *Cur = Find(FCurrent);
    if (!Cur || !Cur->Shown) {
        const QList<int> Shown = View();
        FCurrent = Shown.isEmpty() ? std::nullopt : std::optional<int>(Shown.first());
    }
}

void TGridRules::CursorAfterRemoval(int OldIndex)
{
    const QList<int> Shown = View();
    if (Shown.isEmpty())
        FCurrent.reset();
    else
        FCurrent = Shown[std::min<qsizetype>(OldIndex, Shown.size() - 1)];
}

void TGridRules::Forget(int Key)
{
    FSelected.erase(Key);
}

// ---- Editing

void TGridRules::First()
{
    const QList<int> Shown = View();
    FCurrent = Shown.isEmpty() ? std::nullopt : std::optional<int>(Shown.first());
    FHiddenInsert.reset();
}

void TGridRules::Insert(int Key, const TValues &Values, bool Append)
{
    // A new row goes before the current one (or before the last hidden insert); an appended one,
    // or one with no row to go before, at the end.
    const std::optional<int> Before = Append ? std::nullopt : (FHiddenInsert ? FHiddenInsert : FCurrent);
    const int At = Before ? StorageIndex(*Before) : static_cast<int>(FRows.size());
    TRow Row{Key, Values, true};
    Row.Shown = !FFiltering || Passes(Row);
    FRows.insert(FRows.begin() + At, Row);
    FHiddenInsert = Row.Shown || Append ? std::nullopt : std::optional<int>(Key);
    if (Row.Shown)
        FCurrent = Key;
}

void TGridRules::DeleteCurrent()
{
    const int Index = CurrentIndex();
    if (Index < 0)
        return;
    const int Key = *FCurrent;
    FRows.erase(FRows.begin() + StorageIndex(Key));
    Forget(Key);
    FHiddenInsert.reset();
    CursorAfterRemoval(Index);
}

// A changed row is judged again; one that no longer passes leaves the view and the cursor goes
// on to the row that followed it.
void TGridRules::EditCurrentName(const QString &Name)
{
    const int Index = CurrentIndex();
    if (Index < 0)
        return;
    TRow &Row = FRows[static_cast<size_t>(StorageIndex(*FCurrent))];
    Row.Values.Name = Name;
    FHiddenInsert.reset();
    if (FFiltering && !Passes(Row)) {
        Row.Shown = false;
        CursorAfterRemoval(Index);
    }
}

// ---- The keyword

// The first cell from the top, row by row and column by column over the visible columns, that
// holds the text (ignoring case; the empty text finds an empty cell). Inside the selected rows
// when two or more of them are shown. Nothing moves when no cell matches.
void TGridRules::FindFirstMatch()
{
    const QList<int> Shown = View();
    const QList<int> Selected = SelectedRows();
    const bool Inside = RowsSelected() && Selected.size() >= 2;
    const int Cur = CurrentIndex();
    for (qsizetype I = 0; I < Shown.size(); ++I) {
        if (Inside && !FSelected.count(Shown[I]))
            continue;
        const TRow *Row = Find(Shown[I]);
        for (int C = 0; C < ColumnCount; ++C) {
            if (!ColumnVisible(C))
                continue;
            const QString Cell = CellText(Row->Values, C);
            const bool Hit = FSearchText.isEmpty() ? Cell.isEmpty() : Cell.contains(FSearchText, Qt::CaseInsensitive);
            if (!Hit)
                continue;
            if (I != Cur) {
                FCurrent = Shown[I];
                FHiddenInsert.reset();
            }
            return;
        }
    }
}

void TGridRules::SetSearchText(const QString &Text)
{
    if (Text == FSearchText)
        return;
    FSearchText = Text;
    FindFirstMatch();
}

// Two or more selected rows on view narrow the keyword to them, once: the selection is cleared.
// Fewer are no choice of the user's and stay selected.
void TGridRules::ApplyKeyword()
{
    const QList<int> Selected = SelectedRows();
    if (RowsSelected() && Selected.size() >= 2) {
        FSnapshot = std::set<int>(Selected.begin(), Selected.end());
        FSelected.clear();
    } else {
        FSnapshot.reset();
    }
    FKeyword = FSearchText;
    FFiltering = true;
    FilterAll();
}

// The filter goes; the row that was current stays current (with none, the first row).
void TGridRules::CancelKeyword()
{
    if (!FFiltering)
        return;
    FFiltering = false;
    FilterAll();
}

// ---- Pointer and keys

void TGridRules::MoveCursor(int ViewRow, TClick Click, bool ByMouse)
{
    const QList<int> Shown = View();
    const int Before = CurrentIndex();
    FCurrent = Shown[ViewRow];
    FHiddenInsert.reset();
    if (Click == TClick::Shift) {
        // From the anchor (while it is shown; otherwise from the row that was current) to here.
        int Anchor = FAnchor ? static_cast<int>(Shown.indexOf(*FAnchor)) : -1;
        if (Anchor < 0) {
            Anchor = Before >= 0 ? Before : ViewRow;
            FAnchor = Shown[Anchor];
        }
        FSelected.clear();
        for (int I = std::min(Anchor, ViewRow); I <= std::max(Anchor, ViewRow); ++I)
            FSelected.insert(Shown[I]);
        return;
    }
    FAnchor = FCurrent;
    if (Click == TClick::Ctrl) {
        if (ByMouse && !FSelected.erase(*FCurrent))
            FSelected.insert(*FCurrent);
        return;
    }
    FSelected = {*FCurrent};
}

void TGridRules::ClickRow(int ViewRow, TClick Click)
{
    MoveCursor(ViewRow, Click, true);
}

void TGridRules::MoveBy(int Delta, TClick Keys)
{
    const qsizetype Count = View().size();
    if (Count == 0)
        return;
    const int From = std::max(0, CurrentIndex());
    MoveCursor(static_cast<int>(std::clamp<qsizetype>(From + Delta, 0, Count - 1)), Keys, false);
}

// A title click marks its column ascending, or turns its mark; without Ctrl the other marks go.
// The table is then sorted by the marks in marking order, equal rows keeping their order; text
// ignores letter case. The current row stays current.
void TGridRules::ClickTitle(int Column, bool Ctrl)
{
    auto It = std::find_if(FSortMarks.begin(), FSortMarks.end(), [Column](const auto &M) { return M.first == Column; });
    const bool Descending = It != FSortMarks.end() && !It->second;
    if (It != FSortMarks.end())
        It->second = Descending;
    else
        FSortMarks.emplace_back(Column, false);
    if (!Ctrl)
        FSortMarks = {{Column, Descending}};
    SortByMarks();
}

void TGridRules::EndListing()
{
    if (!FSortMarks.empty())
        SortByMarks();
}

void TGridRules::SortByMarks()
{
    std::stable_sort(FRows.begin(), FRows.end(), [this](const TRow &A, const TRow &B) {
        for (const auto &[C, Desc] : FSortMarks) {
            const int Order = C == 2 ? (A.Values.Num < B.Values.Num ? -1 : A.Values.Num > B.Values.Num ? 1 : 0)
                                     : QString::compare(CellText(A.Values, C), CellText(B.Values, C), Qt::CaseInsensitive);
            if (Order != 0)
                return Desc ? Order > 0 : Order < 0;
        }
        return false;
    });
    FHiddenInsert.reset();
}

// ---- Removing many rows

// First row, then each row in turn: a row of the group is deleted, any other passed. Rows that
// the filter hides are never met. The cursor ends on the last row.
void TGridRules::RemoveGroupByWalk(const QString &Group)
{
    RemoveGroup(Group, false);
}

// Every row of the group, shown or hidden; the cursor ends on the last row as after the walk.
void TGridRules::RemoveGroupAtOnce(const QString &Group)
{
    RemoveGroup(Group, true);
}

void TGridRules::RemoveGroup(const QString &Group, bool HiddenToo)
{
    std::erase_if(FRows, [&](const TRow &R) {
        const bool Gone = (R.Shown || HiddenToo) && R.Values.Group == Group;
        if (Gone)
            Forget(R.Key);
        return Gone;
    });
    FHiddenInsert.reset();
    const QList<int> Shown = View();
    FCurrent = Shown.isEmpty() ? std::nullopt : std::optional<int>(Shown.last());
}

void TGridRules::Empty()
{
    FRows.clear();
    FSelected.clear();
    FCurrent.reset();
    FHiddenInsert.reset();
}
