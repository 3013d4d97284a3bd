/*
 * Drives the grid's keyword search: search editor mode, the placing of the search strip above the
 * grid or in the navigator, and the record filter. ApplySearchFilter stores the keyword, snapshots
 * the selection, prepares FMatcher and installs SearchFilterRecord, as an extra filter item on a
 * memory table or as another data set's OnFilterRecord. CancelSearchFilter and
 * RestoreDataSetFilter undo that, as do the data-link hooks when the data set leaves or closes.
 * FSearchPrepared says whether the matcher fits the current columns; changes clear it and
 * SearchFilterRecord prepares again on demand.
 */
#include "search/TCustomDBGrid.h"

#include "platform/data/IMemTable.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "search/TDBGridSearchPanel.h"
#include "search/TDBGridSearchPanelControl.h"
#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDBGridSumList.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "search/TNavFindEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

// The panel control starts hidden until LayoutSearchPanel places it; the filter selection is
// created with no grid and only holds snapshots of the grid's selection.
TCustomDBGrid::TCustomDBGrid(QWidget *Parent)
    : TDataGrid(Parent)
{
    FSearchPanel = std::make_unique<TDBGridSearchPanel>(this);
    FSearchPanelControl = new TDBGridSearchPanelControl(this);
    FSearchPanelControl->hide();
    FSearchFilterSelection = std::make_unique<TDBGridSelection>(nullptr);
}

// Leaves search editor mode first; the filter item is removed only while the table holding it is
// still the linked one, and a borrowed OnFilterRecord goes back before the panel control is
// deleted.
TCustomDBGrid::~TCustomDBGrid()
{
    SetSearchEditorMode(false);
    // The grid's filter must not outlive the grid: the table would call into a freed object.
    if (FFilterObj && FFilterTable && DataLinkActive() && IntMemTable() == FFilterTable)
        FFilterTable->RemoveExtraFilter(FFilterObj);
    FFilterObj = nullptr;
    FFilterTable = nullptr;
    RestoreDataSetFilter();
    delete FSearchPanelControl;
    FSearchPanelControl = nullptr;
}

// ---- search editor mode -------------------------------------------------------------------------

void TCustomDBGrid::SetSearchEditorMode(bool Value)
{
    // Setting the current mode again does nothing, so a repeated shortcut press leaves the box as
    // it is.
    if (Value == FSearchEditorMode)
        return;
    // First of all: the box takes the focus only while the flag is on.
    FSearchEditorMode = Value;
    const bool Focused = FSearchPanel->IsFindEditorFocused();
    if (!Value && Focused)
        FSearchPanel->SetEditorActive(false);
    else if (Value && !Focused)
        FSearchPanel->SetEditorActive(true);
    // When the box has the focus, the found column starts at the grid's selected column.
    if (FSearchPanel->IsFindEditorFocused())
        FSearchPanel->FFoundColumnIndex = SelectedIndex();
}

// ---- the record filter --------------------------------------------------------------------------

void TCustomDBGrid::PrepareSearch()
{
    // The searched columns are the snapshot's columns for a columns selection, otherwise all
    // visible columns; null or hidden entries are dropped either way.
    QList<TColumn *> Columns = FSearchFilterSelection->SelectionType() == gstColumns
            ? FSearchFilterSelection->Columns() : VisibleColumns();
    Columns.removeIf([](const TColumn *C) { return !C || !C->Visible(); });

    std::vector<TSearchFilterMatcher::TColumnSource> Sources;
    QString Signature;
    for (TColumn *C : Columns) {
        // A column with an active lookup is marked not cacheable and left out of the signature.
        const bool Cacheable = !C->LookupParams().LookupActive();
        // The text the cell shows, cell display event included, as the painter gets it.
        Sources.push_back({[this, P = QPointer<TColumn>(C)] {
                               return P && DataLinkActive() ? ShownText(DataSet()->CurrentRecord(), P) : QString();
                           },
                           Cacheable});
        if (!Cacheable)
            continue;
        // Everything that shapes a column's shown text besides the record's values.
        const QChar Sep(0x1f);
        // Per column the signature joins its address, whether it has a cell event, field name and
        // field address, format, key and pick lists and not-in-list index, with two control
        // characters as separators, so the same settings give the same string.
        Signature += QString::number(quintptr(C)) + Sep + (C->OnGetCellParams ? u'E' : u'-') + Sep + C->FieldName() + Sep
                + QString::number(quintptr(C->Field())) + Sep + C->DisplayFormat() + Sep
                + C->KeyList().join(Sep) + Sep + C->PickList().join(Sep) + Sep
                + QString::number(C->NotInKeyListIndex()) + QChar(0x1e);
    }
    FMatcher.Prepare(FSearchFilter, std::move(Sources), Signature);
    // SearchFilterRecord prepares while this flag is clear, so setting it here makes that happen
    // once per change.
    FSearchPrepared = true;
}

void TCustomDBGrid::ApplySearchFilter(const QString &Text)
{
    FSearchFilter = Text;
    // A narrowing selection is copied to FSearchFilterSelection as the filter's snapshot; a rows
    // or rectangle selection is then cleared on the grid, while a columns selection stays.
    if (SelectionNarrowsSearch()) {
        FSearchFilterSelection->AssignAsBaseRef(Selection());
        const TDBGridSelectionType Kind = Selection().SelectionType();
        if (Kind == gstRecordBookmarks || Kind == gstRectangle)
            Selection().Clear();
    } else {
        // Taken as no selection, and left as it is.
        FSearchFilterSelection->Clear();
    }
    PrepareSearch();

    // Handler.Code identifies the procedure alone, which is what the comparison with the data
    // set's handler tests below.
    const TFilterRecordEvent Handler = TFilterRecordEvent::Bind<&TCustomDBGrid::SearchFilterRecord>(this);
    // The pass starts with the data set's RecordsFreed value (0 with no active link), and the
    // guard ends it on every exit, exceptions included.
    FMatcher.BeginPass(DataLinkActive() ? DataSet()->RecordsFreed() : 0);
    const auto EndPass = qScopeGuard([this] { FMatcher.EndPass(); });
    if (IMemTable *Mem = IntMemTable()) {
        // An item already registered is refreshed with the new handler instead of a second one
        // being added.
        if (FFilterObj) {
            FFilterTable->RefreshExtraFilter(FFilterObj, QString(), Handler);
        } else {
            FFilterObj = Mem->AddExtraFilter(QString(), Handler, true);
            FFilterTable = Mem;
        }
    } else if (DataLinkActive()) {
        TDataSet *DS = DataSet();
        // Only the procedure counts, not the grid: a handler of this kind that is already there,
        // even another grid's, is never saved as the data set's own, since it would be handed
        // back (and asked first) after its grid may be gone.
        if (DS->OnFilterRecord().Code != Handler.Code) {
            FLastFilterPanelEvent = DS->OnFilterRecord();
            DS->SetOnFilterRecord(Handler);
            FLastDataSet = DS;
        }
        // An already filtered data set is switched off and on to run every record through the new
        // keyword; DisableControls keeps linked controls still in between, and the guard
        // re-enables them even if filtering throws.
        if (DS->Filtered()) {
            DS->DisableControls();
            const auto Enable = qScopeGuard([DS] { DS->EnableControls(); });
            DS->SetFiltered(false);
            DS->SetFiltered(true);
        } else {
            DS->SetFiltered(true);
        }
    }
    // Sums follow the filtered records, so they are recalculated after each application.
    RecalcSums();
}

void TCustomDBGrid::SearchFilterRecord(TDataSet &DataSet, bool &Accept)
{
    // The data set's own handler, kept when the grid took OnFilterRecord, is asked first; a record
    // it rejects stays rejected whatever the keyword.
    if (FLastFilterPanelEvent.IsAssigned()) {
        FLastFilterPanelEvent(DataSet, Accept);
        if (!Accept)
            return;
    }
    // From here Accept is false, so every early return below rejects the record.
    Accept = false;
    if (!FSearchPrepared)
        PrepareSearch();
    const TMemRecord *Rec = DataSet.CurrentRecord();
    // With a rows snapshot only records in it can pass, and a data set without a memory-table
    // interface passes none.
    if (FSearchFilterSelection->SelectionType() == gstRecordBookmarks) {
        if (!DataSet.MemTableInterface() || !Rec || !FSearchFilterSelection->Rows().ContainsRecord(Rec))
            return;
    }
    // With no searchable column nothing matches, so every record is hidden.
    if (!FMatcher.HasColumns())
        return;
    Accept = FMatcher.Accept(Rec);
}

void TCustomDBGrid::CancelSearchFilter()
{
    // With no current row (an empty filtered view) there is no line to keep.
    const int Place = Row() >= 0 ? Row() - TopRow() : 0;
    if (IMemTable *Mem = IntMemTable()) {
        if (FFilterObj) {
            // Painting is locked while the filter goes and the record is made current again; the
            // guard unlocks on every exit.
            LockPaint();
            const auto Unlock = qScopeGuard([this] { UnlockPaint(); });
            // The current record is kept by pointer before removal and made current again
            // afterwards.
            const TMemRecord *Current = Mem->Rec();
            FFilterTable->RemoveExtraFilter(FFilterObj);
            FFilterObj = nullptr;
            FFilterTable = nullptr;
            Mem->GotoRec(Current);
            SetTopRow(Row() - Place);
            Invalidate();
        }
    } else {
        RestoreDataSetFilter();
    }
    RecalcSums();
}

void TCustomDBGrid::RestoreDataSetFilter()
{
    if (!FLastDataSet)
        return;
    // The handler goes back even to a closing data set; filtering is redone only on a live, open
    // one, and stays on only with a filter text or a handler of its own.
    TDataSet *DS = FLastDataSet;
    DS->SetOnFilterRecord(FLastFilterPanelEvent);
    if (!DS->IsDestroying() && DS->Active()) {
        DS->SetFiltered(false);
        if (!DS->Filter().isEmpty() || DS->OnFilterRecord().IsAssigned())
            DS->SetFiltered(true);
    }
    FLastDataSet = nullptr;
    // The handler went back to its data set; asking it for another data set's records later
    // could reach an object that is gone.
    FLastFilterPanelEvent = {};
}

void TCustomDBGrid::RecalcSums()
{
    if (SumList().Active())
        SumList().RecalcAll();
}

// ---- layout -------------------------------------------------------------------------------------

void TCustomDBGrid::LayoutSearchPanel()
{
    TDBGridSearchPanelControl *C = FSearchPanelControl;
    if (!C)
        return;
    // Does nothing unless the control sits in the navigator; there it gives up its slot and the
    // width limits are lifted.
    const auto TakeOutOfNavigator = [&] {
        if (NavigatorControl() != C)
            return;
        SetNavigatorControl(nullptr, 0);
        // The navigator strip fixed the control's width; elsewhere the layout sets it.
        C->setMinimumWidth(0);
        C->setMaximumWidth(QWIDGETSIZE_MAX);
    };
    const auto HideControl = [&] {
        TakeOutOfNavigator();
        C->hide();
        // A hidden control also gets an empty geometry, and the grid lays itself out again without
        // it.
        C->setGeometry(0, 0, 0, 0);
        UpdateGridLayout();
    };
    if (!FSearchPanel->Visible()) {
        HideControl();
        return;
    }
    // With no handle yet the layout waits; showEvent runs it again.
    if (!HandleAllocated())
        return;
    C->SetLocation(FSearchPanel->Location());
    switch (FSearchPanel->Location()) {
    case splGridTop: {
        TakeOutOfNavigator();
        if (C->parentWidget() != this)
            C->setParent(this);
        // At the top the box takes the grid's font and text colour, which is why a FontChange in
        // changeEvent lays it out again.
        C->FindEditor()->setFont(font());
        C->FindEditor()->SetFontColor(palette().color(QPalette::Text));
        C->ResetVisibleControls();
        // The strip's height first: the grid keeps that much free above its titles.
        C->resize(std::max(0, C->width()), C->CalcAutoHeight());
        C->show();
        UpdateGridLayout();
        break;
    }
    case splHorzScrollBarExtraPanel:
        // In the navigator strip the control's width follows from the navigator's height, and its
        // inner controls are placed after it is shown.
        SetNavigatorControl(C, C->CalcAutoWidthForHeight(NavigatorHeight()));
        C->ResetVisibleControls();
        C->show();
        C->UpdateControlsBounds(C->height());
        UpdateGridLayout();
        break;
    case splExternal:
        // An external panel is not shown by the grid at all.
        HideControl();
        break;
    }
}

int TCustomDBGrid::TopStripHeight() const
{
    // With no panel no space is reserved above the titles.
    return FSearchPanel ? FSearchPanel->InGridVertCaptureSize() : 0;
}

void TCustomDBGrid::LayoutTopStrip(const QRect &Rect)
{
    TDBGridSearchPanelControl *C = FSearchPanelControl;
    // Only a visible top strip that is this grid's child is placed; otherwise the rectangle is
    // ignored. The width never goes below 0.
    if (!C || !FSearchPanel->Visible() || FSearchPanel->Location() != splGridTop || C->parentWidget() != this)
        return;
    C->setGeometry(Rect.x(), Rect.y(), std::max(0, Rect.width()), C->CalcAutoHeight());
}

void TCustomDBGrid::showEvent(QShowEvent *Event)
{
    TDataGrid::showEvent(Event);
    LayoutSearchPanel();
}

void TCustomDBGrid::changeEvent(QEvent *Event)
{
    TDataGrid::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        LayoutSearchPanel();
}

// ---- what the grid asks of its search -----------------------------------------------------------

bool TCustomDBGrid::KeyPressHook(QKeyEvent *Event)
{
    // The panel's shortcut, compared as a TShortCut (Ctrl+F is 16454), enters search editor mode
    // and swallows the key; any other key, or a disabled panel, returns false and the grid handles
    // it.
    if (FSearchPanel->Enabled() && ShortCutOf(Event) == FSearchPanel->ShortCut()) {
        SetSearchEditorMode(true);
        return true;
    }
    return false;
}

void TCustomDBGrid::MousePressHook(QMouseEvent *Event)
{
    Q_UNUSED(Event);
    // Any press on the grid leaves search editor mode.
    if (FSearchEditorMode)
        SetSearchEditorMode(false);
}

bool TCustomDBGrid::FocusRequestHook()
{
    // The grid keeps the focus unless search editor mode is on and the strip is visible; true
    // means the focus went to the box instead.
    if (!FSearchEditorMode || !FSearchPanelControl || !FSearchPanelControl->isVisible())
        return false;
    FSearchPanel->SetActive(true);
    // In search editor mode the focus the grid is asked for belongs to the box.
    if (!FSearchPanel->IsFindEditorFocused())
        FSearchPanel->SetEditorActive(true);
    return true;
}

void TCustomDBGrid::FocusByClick()
{
    const QWidget *Focused = QApplication::focusWidget();
    // Focus already on the grid or one of its children, the search box included, is left where it
    // is.
    if (Focused && (Focused == this || isAncestorOf(Focused)))
        return;
    SetFocus();
}

bool TCustomDBGrid::IsSearchingState() const
{
    return FSearchPanel && FSearchPanel->Active();
}

QString TCustomDBGrid::GetSearchingText() const
{
    return FSearchPanel ? FSearchPanel->SearchingText() : QString();
}

bool TCustomDBGrid::IsFoundColumnActive() const
{
    return FSearchPanel && FSearchPanel->Active();
}

int TCustomDBGrid::FoundColumn() const
{
    return FSearchPanel ? FSearchPanel->FoundColumnIndex() : -1;
}

void TCustomDBGrid::SetFoundColumn(int Index)
{
    FSearchPanel->SetFoundColumnIndex(Index);
}

void TCustomDBGrid::ShowFoundColumn(int Index)
{
    // Without row select the found column becomes the selected one; with dgRowSelect it is only
    // scrolled into view.
    if (!Options().testFlag(dgRowSelect))
        SetSelectedIndex(Index);
    else
        ScrollColumnIntoView(Index);
}

void TCustomDBGrid::InvalidateCurrentRow()
{
    InvalidateRow(Row());
}

bool TCustomDBGrid::HasActiveDataSource() const
{
    return DataSource() && DataSource()->State() != TDataSetState::dsInactive;
}

bool TCustomDBGrid::SelectionNarrowsSearch() const
{
    // Any selection type other than rows gives true; a rows selection does so only with two or
    // more rows.
    return Selection().SelectionType() != gstRecordBookmarks || SelectedRows().Count() >= 2;
}

// ---- the data link ------------------------------------------------------------------------------

void TCustomDBGrid::LinkDataSetLeaving(TDataSet *DataSet, IMemTable *MemTable)
{
    // The preparation and the matcher's order belong to the leaving data set, so both are dropped.
    FSearchPrepared = false;
    FMatcher.ForgetOrder();
    if (FFilterObj && MemTable && MemTable == FFilterTable) {
        // A table that is being destroyed frees its items itself.
        if (!DataSet->IsDestroying())
            MemTable->RemoveExtraFilter(FFilterObj);
        FFilterObj = nullptr;
        FFilterTable = nullptr;
    }
    // The borrowed OnFilterRecord goes back to the data set it came from.
    if (DataSet == FLastDataSet)
        RestoreDataSetFilter();
}

void TCustomDBGrid::LinkActiveChanged(bool Active)
{
    Q_UNUSED(Active);
    FSearchPrepared = false;
    // The borrowed handler is given back when the grid now shows another data set or the one it
    // came from has closed.
    if (FLastDataSet && (DataSet() != FLastDataSet || !FLastDataSet->Active()))
        RestoreDataSetFilter();
}

void TCustomDBGrid::ColumnsChangedHook()
{
    // The next record check prepares the matcher again for the changed columns.
    FSearchPrepared = false;
}
