#pragma once

#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <set>
#include <vector>

// The rules of the file grid and its memory table, written out as plainly as they can be: a list
// of rows in table order, each shown or not, the current row, the selected rows, and what each
// user action does to them. The model test runs the real table and grid side by side with this
// and compares them after every step.
//
// Rows are named by a key of their own. The grid shows three columns: 0 Group, 1 Name, 2 Num.
class TGridRules
{
public:
    struct TValues
    {
        QString Group;
        QString Name;
        qint64 Num = 0;
    };

    enum class TClick { Plain, Ctrl, Shift };

    static constexpr int ColumnCount = 3;
    static QString CellText(const TValues &V, int Column);

    // ---- What the user sees
    QList<int> View() const;               // keys of the shown rows, in order
    std::optional<int> Current() const;    // the current row's key
    int CurrentIndex() const;              // its place in View(), -1 for none
    QList<int> SelectedRows() const;       // selected rows that are shown, in view order
    bool RowsSelected() const { return !FSelected.empty(); } // the selection's kind is rows
    bool ColumnVisible(int Column) const { return FColumnVisible[static_cast<size_t>(Column)]; }
    const QString &SearchText() const { return FSearchText; }

    // ---- What the user (or the program on the user's behalf) does
    void First();
    void Insert(int Key, const TValues &Values, bool Append);
    void DeleteCurrent();
    void EditCurrentName(const QString &Name);
    void SetSearchText(const QString &Text); // the box's text; a new text finds its first match
    void ApplyKeyword();
    void CancelKeyword();
    void SetColumnVisible(int Column, bool Visible) { FColumnVisible[static_cast<size_t>(Column)] = Visible; }
    void ClickRow(int ViewRow, TClick Click);
    void MoveBy(int Delta, TClick Keys); // arrow keys; Ctrl moves without touching the selection
    void ClickTitle(int Column, bool Ctrl);
    // The end of a listing (rows inserted under the grid's layout lock): rows added while the
    // user's title clicks sort the list take their places in that order.
    void EndListing();
    void RemoveGroupByWalk(const QString &Group);
    void RemoveGroupAtOnce(const QString &Group);
    void Empty();

private:
    struct TRow
    {
        int Key;
        TValues Values;
        bool Shown;
    };

    const TRow *Find(std::optional<int> Key) const;
    int StorageIndex(int Key) const;
    bool Passes(const TRow &Row) const; // the keyword filter's verdict on one row
    void FilterAll();
    void CursorAfterRemoval(int OldIndex); // the row that followed, or the new last one
    void Forget(int Key);                  // a deleted row leaves the selection
    void MoveCursor(int ViewRow, TClick Click, bool ByMouse);
    void RemoveGroup(const QString &Group, bool HiddenToo);
    void FindFirstMatch();
    void SortByMarks(); // every row, shown or hidden, stable in storage order

    std::vector<TRow> FRows;
    std::optional<int> FCurrent;
    // The last row inserted at the cursor that the filter hid, while the cursor has not moved:
    // the next insert goes before it, so that rows inserted one after the other keep their order.
    std::optional<int> FHiddenInsert;
    std::set<int> FSelected;
    std::optional<int> FAnchor;

    bool FFiltering = false;
    QString FKeyword;
    QString FSearchText;
    std::optional<std::set<int>> FSnapshot; // the selected rows a keyword was narrowed to
    std::array<bool, ColumnCount> FColumnVisible{true, true, true};
    std::vector<std::pair<int, bool>> FSortMarks; // column, descending; in marking order
};
