#pragma once

#include "platform/data/TBookmark.h"
#include "platform/widgets/TBookmarkList.h"
#include "platform/widgets/TColCellParams.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TColumnDefValues.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDBGridStyle.h"
#include "platform/widgets/TDBGridSumList.h"
#include "platform/widgets/TDBGridTitleParams.h"
#include "platform/widgets/TDataGridOptions.h"
#include "platform/widgets/TGridLineParams.h"
#include "platform/widgets/TKeyCode.h"
#include "platform/widgets/TLocateText.h"
#include "platform/widgets/TNotifyEvent.h"
#include "platform/widgets/TPressedKeys.h"

#include <QColor>
#include <QMenu>
#include <QPointer>
#include <QTableView>

#include <memory>

class IMemTable;
class TDataGridIndicator;
class TDataGridLink;
class TDataGridModel;
class TDataGridPainter;
class TDataGridTitleHeader;
class TDataSet;
class TDataSource;
class TMemRecord;

// A data grid: one row for each record of the view of the data set behind a TDataSource, one
// column for each visible TColumn.
//
// The grid follows its data set: a wholesale change (filter, sort, empty, EnableControls) is one
// model reset; one inserted, removed or changed record touches one row; the grid's current row is
// the data set's current record, and moving in the grid moves the data set's cursor. Rows have one
// fixed height and only visible rows are ever drawn or read.
//
// Rows are counted from 0 in the data set's view (Row, TopRow); the title row is not counted.
// Columns are counted in the column collection, hidden ones included (SelectedIndex).
//
// Layout lock: between BeginLayout and EndLayout (they nest) the grid neither lays itself out nor
// repaints and only notes what its data set tells it; the outermost EndLayout brings it up to date
// in one step. Rows added to a memory table under the lock while columns are marked for sorting
// (title clicks, SortLocal) take their places in that order at the release, so the marks stay
// true after a listing. The paint lock (LockPaint/UnlockPaint, also nesting) only stops painting.
//
// Everything runs on the user-interface thread.
class TDataGrid : public QTableView
{
    Q_OBJECT

public:
    explicit TDataGrid(QWidget *Parent = nullptr);
    ~TDataGrid() override;

    // ---- Data
    TDataSource *DataSource() const;
    void SetDataSource(TDataSource *Source);
    // The data source's data set (null without one).
    TDataSet *DataSet() const;
    // The data source has an open data set.
    bool DataLinkActive() const;
    // The memory-table interface of the data set while the link is active; null otherwise and for
    // a plain data set.
    IMemTable *IntMemTable() const { return FIntMemTable; }

    // ---- Columns
    TDBGridColumns &Columns() { return *FColumns; }
    const TDBGridColumns &Columns() const { return *FColumns; }
    // The visible columns in display order.
    QList<TColumn *> VisibleColumns() const;
    // The current column, as an index into Columns (0 when there are no columns).
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);

    // ---- Settings (the enum headers say what each flag does)
    TDBGridOptions Options() const { return FOptions; }
    void SetOptions(TDBGridOptions Value);
    TDBGridOptionsExt OptionsExt() const { return FOptionsExt; }
    void SetOptionsExt(TDBGridOptionsExt Value);
    TDBGridAllowedOperations AllowedOperations() const { return FAllowedOperations; }
    void SetAllowedOperations(TDBGridAllowedOperations Value) { FAllowedOperations = Value; }
    TDBGridEditActions EditActions() const { return FEditActions; }
    void SetEditActions(TDBGridEditActions Value) { FEditActions = Value; }
    TDBGridIndicatorOptions IndicatorOptions() const { return FIndicatorOptions; }
    void SetIndicatorOptions(TDBGridIndicatorOptions Value);
    const TColumnDefValues &ColumnDefValues() const { return FColumnDefValues; }
    void SetColumnDefValues(const TColumnDefValues &Value);
    const TDBGridTitleParams &TitleParams() const { return FTitleParams; }
    void SetTitleParams(const TDBGridTitleParams &Value);
    const TGridLineParams &GridLineParams() const { return FGridLineParams; }
    void SetGridLineParams(const TGridLineParams &Value);
    const TDBGridStyle &Style() const { return FStyle; }
    // Title clicks sort the grid's memory table by the marked columns.
    bool SortLocal() const { return FSortLocal; }
    void SetSortLocal(bool Value) { FSortLocal = Value; }
    // Columns are stretched to the grid's width; only columns with AutoFitColWidth change.
    bool AutoFitColWidths() const { return FAutoFitColWidths; }
    void SetAutoFitColWidths(bool Value);
    // Flat look: fixed cells without raised edges.
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    // Background of the data cells and of the fixed cells (titles, indicator).
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value);
    QColor FixedColor() const { return FFixedColor; }
    void SetFixedColor(const QColor &Value);
    // Free for the program.
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // Opened on a right click or the menu key; not owned.
    QMenu *PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(QMenu *Menu) { FPopupMenu = Menu; }
    // The height of every data row (from the font).
    int RowHeight() const { return FRowHeight; }

    // ---- Selection and sums
    TDBGridSelection &Selection() { return *FSelection; }
    const TDBGridSelection &Selection() const { return *FSelection; }
    // The selected rows: Selection().Rows().
    TBookmarkList &SelectedRows();
    const TBookmarkList &SelectedRows() const;
    TDBGridSumList &SumList() { return *FSumList; }
    // The columns marked for sorting, in their mark order.
    QList<TColumn *> SortMarkedColumns() const;

    // ---- Rows on screen
    // The current row: the data set's current record (-1 when none). Setting it moves the cursor.
    int Row() const;
    void SetRow(int Value);
    // The first row on screen. Setting it keeps to the scrolling limits.
    int TopRow() const;
    void SetTopRow(int Value);
    // Rows that fit whole into the data area.
    int VisibleRowCount() const;
    // Scrolls horizontally, only, until the column's cell is in view.
    void ScrollColumnIntoView(int ColumnIndex);
    // Repaints one row (its indicator included) or the whole grid.
    void InvalidateRow(int Row);
    void Invalidate();
    // The grid has been created on screen (it has been shown once).
    bool HandleAllocated() const;
    // Takes the keyboard focus by the grid's own rule: FocusRequestHook may turn the request into
    // something else. Clicks into the grid take the focus this way.
    void SetFocus();

    // ---- Locks
    void BeginLayout();
    void EndLayout();
    bool LayoutLocked() const { return FLayoutLock > 0; }
    void LockPaint();
    void UnlockPaint();
    bool PaintLocked() const { return FPaintLock > 0; }
    // Lays the grid out again now (top strip, columns, scroll bars); with the layout lock held,
    // when it is released.
    void UpdateGridLayout();

    // ---- Commands
    // The text of the selected rows (the current row when none is selected): each row's cells as
    // shown, separated by tabs, each row ended by CR LF.
    QString SelectionText() const;
    // SelectionText to the clipboard (the copy command, Ctrl+C).
    void CopyToClipboard();
    // Moves the current record to the next record, in Direction, with a cell that matches Text
    // (see TLocateText.h). The hit's column goes to SetFoundColumn while IsFoundColumnActive,
    // otherwise it becomes SelectedIndex. A miss, or a TimeOut (milliseconds, 0 for none) that
    // runs out, leaves the current record where it was and gives false. AGrid is the grid that
    // searches (this grid when null).
    virtual bool LocateText(TDataGrid *AGrid, const QString &FieldName, const QString &Text,
                            TLocateTextOptions Options, TLocateTextDirection Direction,
                            TLocateTextMatching Matching, TLocateTextTreeFindRange TreeFindRange,
                            quint32 TimeOut);

    // ---- Cells
    // Every cell shows its text through VisibleText: the characters that hide or reorder the text
    // around them (direction overrides, zero-width spaces, line separators), controls and broken
    // surrogates show as "_", one code unit for one, so that a name never reads as another
    // ("abc" U+202E "txt.exe" as "abcexe.txt") and every other character keeps its place.
    static QString VisibleText(const QString &Text);
    // The text a data cell shows: the column's display text after its OnGetCellParams, through
    // VisibleText.
    QString CellText(int Row, TColumn *Column) const;
    // The look of a data cell (OnGetCellParams applied, its Text through VisibleText).
    // Drawing: the look is asked for the cell's drawing (TColCellParams::Drawing).
    TColCellParams CellParams(int Row, TColumn *Column, bool Drawing = false) const;
    // The text a cell of Column shows for the record Rec, which need not be in the view: the
    // column's display text after its OnGetCellParams (asked with Row -1), through VisibleText.
    // What the keyword filter and the find search, so that they find what the user sees.
    QString ShownText(const TMemRecord *Rec, TColumn *Column) const;
    // Appends ShownText(Rec, Column) to Out (ShownText is made so, into an empty text), for a
    // command that gathers the texts of many rows into one (the copy of the selected file names)
    // without a string of its own for each.
    void AppendShownText(QString &Out, const TMemRecord *Rec, TColumn *Column) const;

    // ---- Navigator strip beside the horizontal scroll bar
    // Puts Control there (Width pixels wide; the scroll bar is then always shown); null takes the
    // control out again (it is hidden and given back to the grid as parent).
    void SetNavigatorControl(QWidget *Control, int Width);
    QWidget *NavigatorControl() const { return FNavigatorControl; }
    // The height of the strip (the horizontal scroll bar's).
    int NavigatorHeight() const;

    // ---- Events
    TNotifyEvent OnDblClick;        // double click on a data row (not on a check box)
    TKeyEvent OnKeyDown;            // before the grid handles a key; Key := 0 swallows it
    TKeyEvent OnKeyUp;              // a key released (no auto-repeat) whose press the grid saw
    TNotifyEvent OnSortMarkingChanged; // the sort marks changed by a title click

protected:
    // ---- Hooks for a derived grid (the search strip). The defaults do nothing.
    // Height of the strip kept free at the top of the client area; titles and rows go below it.
    virtual int TopStripHeight() const { return 0; }
    // Places whatever lives in the strip; runs at every layout of the grid with the strip's rect.
    virtual void LayoutTopStrip(const QRect &Rect) { Q_UNUSED(Rect); }
    // Sees every key pressed in the grid before anything else (Tab included, and keys that child
    // controls pass on to the grid); true claims it. Not called while the grid is disabled.
    virtual bool KeyPressHook(QKeyEvent *Event) { Q_UNUSED(Event); return false; }
    // Sees every mouse press in the data area, titles or indicator before the grid acts on it.
    virtual void MousePressHook(QMouseEvent *Event) { Q_UNUSED(Event); }
    // The grid is about to take the focus (SetFocus, clicks); true when the hook did something else.
    virtual bool FocusRequestHook() { return false; }
    // While true, cells highlight every occurrence of GetSearchingText and the found cell.
    virtual bool IsSearchingState() const { return false; }
    virtual QString GetSearchingText() const { return {}; }
    // While true, LocateText starts from FoundColumn and reports hits through SetFoundColumn.
    virtual bool IsFoundColumnActive() const { return false; }
    // The found column (index into Columns), -1 for none; highlighted in the current row.
    virtual int FoundColumn() const { return -1; }
    virtual void SetFoundColumn(int Index) { Q_UNUSED(Index); }
    // The link became active or inactive (after the grid has followed it).
    virtual void LinkActiveChanged(bool Active) { Q_UNUSED(Active); }
    // The link is leaving DataSet (closed, destroyed, replaced, or another data source); MemTable
    // is its memory-table interface or null. The data set is still whole.
    virtual void LinkDataSetLeaving(TDataSet *DataSet, IMemTable *MemTable)
    {
        Q_UNUSED(DataSet);
        Q_UNUSED(MemTable);
    }
    // A column was added, removed, moved or changed in a way that may change its texts.
    virtual void ColumnsChangedHook() {}

    // Asks before Ctrl+Delete deletes the current record (dgConfirmDelete).
    virtual bool ConfirmDelete();
    // Ctrl+F with dghDialogFind: asks for a text and finds it.
    virtual void ShowFindDialog();

    // ---- Qt
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void keyReleaseEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    bool focusNextPrevChild(bool Next) override;
    void updateGeometries() override;

private:
    friend class TBookmarkList;
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridColumns;
    friend class TDBGridSelection;
    friend class TDataGridDelegate;
    friend class TDataGridIndicator;
    friend class TDataGridLink;
    friend class TDataGridModel;
    friend class TDataGridPainter;
    friend class TDataGridTitleHeader;

    // Data link
    void LinkActive();
    void LinkDataChanged();
    void LinkRowInserted(int Row);
    void LinkRowRemoved(int Row);
    void LinkRecordChanged();
    void LinkScrolled();
    void LinkStateChanged();
    void LinkLayoutChanged();
    bool CheckLinkedDataSet();
    void FollowDataSet();
    bool DeferRowChange();

    // Columns
    void ColumnsStructureChanged();
    void ColumnMoved(int From, int To);
    void ColumnChanged(TColumn *Column, bool Layout);
    void SyncHeader();
    void FitColumns();
    void SectionResized(int Logical, int OldSize, int NewSize);
    void SectionMoved(int Logical, int OldVisual, int NewVisual);
    int NextVisibleColumn(int From, int Step) const;

    // Rows and drawing
    void SyncCurrentRow();
    void EnsureRowVisible(int Row);
    void UpdateRowHeight();
    void UpdateUpdatesEnabled();
    void SelectionChanged();
    bool RowHighlighted(int Row) const;
    TColCellParams CellParamsOf(const TMemRecord *Rec, int Row, TColumn *Column, bool Drawing = false) const;
    QList<int> SelectedRowIndexes() const;

    // Input
    void RowClicked(int Row, int ColumnIndex, Qt::KeyboardModifiers Modifiers);
    void MoveCursorBy(int Rows, Qt::KeyboardModifiers Modifiers);
    void MoveCursorTo(int Row, Qt::KeyboardModifiers Modifiers, bool Click);
    void SelectRange(int From, int To);
    void ToggleCheckBox(TColumn *Column);
    void TitleClicked(int ColumnIndex, Qt::KeyboardModifiers Modifiers);
    void SetSortMarker(TColumn *Column, TSortMarker Marker);
    // Sorts the memory table by the marked columns; true when it sorted.
    bool ApplySortMarks();
    // Puts rows that were added under the layout lock into the order of the sort marks (one
    // wholesale change); true when it sorted.
    bool KeepSortOrder();
    void HeaderPressed(QMouseEvent *Event);
    bool HandleKey(QKeyEvent *Event);
    // Opens the popup menu at the current cell (the menu key), or at the top of the rows.
    void PopupAtCurrentRow();
    // A right click on Row: makes it current, and selects it when no row is selected.
    void RowRightClicked(int Row);

    std::unique_ptr<TDataGridLink> FLink;
    std::unique_ptr<TDBGridColumns> FColumns;
    std::unique_ptr<TDBGridSelection> FSelection;
    std::unique_ptr<TDBGridSumList> FSumList;
    std::unique_ptr<TDataGridPainter> FPainter;
    TDataGridModel *FModel;
    TDataGridTitleHeader *FTitleHeader;
    TDataGridIndicator *FIndicator;

    TDataSet *FLinkedDataSet = nullptr;
    TPressedKeys FPressedKeys;
    IMemTable *FIntMemTable = nullptr;

    TDBGridOptions FOptions;
    TDBGridOptionsExt FOptionsExt;
    TDBGridAllowedOperations FAllowedOperations;
    TDBGridEditActions FEditActions;
    TDBGridIndicatorOptions FIndicatorOptions;
    TColumnDefValues FColumnDefValues;
    TDBGridTitleParams FTitleParams;
    TGridLineParams FGridLineParams;
    TDBGridStyle FStyle;
    bool FSortLocal = false;
    bool FAutoFitColWidths = false;
    bool FFlat = false;
    QColor FColor;
    QColor FFixedColor;
    int FTag = 0;
    QPointer<QMenu> FPopupMenu;
    QPointer<QWidget> FNavigatorControl;
    QList<QPointer<TColumn>> FSortMarks;

    int FSelectedIndex = 0;
    int FCurrentRow = -1;
    TBookmark FAnchor; // where Shift+click and Shift+arrows select from
    int FRowHeight = 18;

    int FLayoutLock = 0;
    quint64 FAddedBeforeLayout = 0; // the data set's RecordsAdded when the layout lock was taken
    int FPaintLock = 0;
    bool FUpdatesHeld = false;
    bool FDataPending = false;   // a data change arrived under the layout lock
    bool FScrollPending = false; // the cursor moved under the layout lock
    bool FLayoutPending = false; // a relayout was asked for under the layout lock
    int FPendingTopRow = -1;
    bool FSyncingHeader = false;
    bool FFitting = false;
    bool FInGeometries = false;
    bool FDestroying = false;
    QWidget *FCornerButton = nullptr;
};
