/*
 * Holds a grid's search settings and state and turns each change into work on the grid: a relayout
 * when visibility, the filter switch or the location changes, and a repaint when the text or the
 * active state changes. Find steps and filter calls are passed to the grid with fixed locate
 * options. With splExternal the grid's own box is left alone and activity is kept in FActive;
 * otherwise activity follows the grid's search editor mode and the box's focus. Whether the strip
 * shows depends on Enabled, PersistentShowing and whether there is search text.
 */
#include "search/TDBGridSearchPanel.h"

#include "search/TCustomDBGrid.h"
#include "search/TDBGridSearchPanelControl.h"
#include "search/TNavFindEdit.h"

TDBGridSearchPanel::TDBGridSearchPanel(TCustomDBGrid *AGrid)
    : FGrid(AGrid)
{
}

TDBGridSearchPanel::~TDBGridSearchPanel() = default;

void TDBGridSearchPanel::SetFlagAndRelayout(bool &Field, bool Value)
{
    // Equal values return early, so setting the same flag again costs no relayout.
    if (Field == Value)
        return;
    Field = Value;
    FGrid->LayoutSearchPanel();
}

void TDBGridSearchPanel::SetVisible(bool Value)
{
    SetFlagAndRelayout(FVisible, Value);
}

void TDBGridSearchPanel::SetFilterEnabled(bool Value)
{
    SetFlagAndRelayout(FFilterEnabled, Value);
}

void TDBGridSearchPanel::SetLocation(TSearchPanelLocation Value)
{
    if (FLocation == Value)
        return;
    FLocation = Value;
    FGrid->LayoutSearchPanel();
}

int TDBGridSearchPanel::InGridVertCaptureSize() const
{
    // The strip takes grid height only across the top; in the navigator strip or outside the grid
    // this returns 0.
    if (FVisible && FLocation == splGridTop)
        return FGrid->SearchPanelControl()->height();
    return 0;
}

void TDBGridSearchPanel::SetEnabled(bool Value)
{
    if (FEnabled == Value)
        return;
    FEnabled = Value;
    // The strip shows only when the panel is enabled and either persistent or holding text;
    // disabling always hides it.
    SetVisible((FPersistentShowing || !FSearchingText.isEmpty()) && Value);
}

void TDBGridSearchPanel::SetPersistentShowing(bool Value)
{
    if (FPersistentShowing == Value)
        return;
    FPersistentShowing = Value;
    if ((Value || !FSearchingText.isEmpty()) && FEnabled)
        SetVisible(true);
    else if (!Value && !Active())
        SetVisible(false);
}

void TDBGridSearchPanel::SetSearchingText(const QString &Value)
{
    if (Value == FSearchingText)
        return;
    FSearchingText = Value;
    if (FLocation != splExternal) {
        TNavFindEdit *Box = FGrid->SearchPanelControl()->FindEditor();
        Box->SetText(Value);
        Box->SetIsEmptyState(Value.isEmpty());
    }
    // This never hides the strip: an empty text with persistence off leaves visibility as it was.
    if (FPersistentShowing || !Value.isEmpty())
        SetVisible(true);
    FGrid->Invalidate();
}

bool TDBGridSearchPanel::Active() const
{
    return FLocation == splExternal ? FActive : FGrid->SearchEditorMode();
}

void TDBGridSearchPanel::SetActive(bool Value)
{
    if (FLocation == splExternal)
        SetEditorActive(Value);
    else
        FGrid->SetSearchEditorMode(Value);
}

bool TDBGridSearchPanel::IsFindEditorFocused() const
{
    if (FLocation == splExternal)
        return FActive;
    const TNavFindEdit *Box = FGrid->SearchPanelControl()->FindEditor();
    return Box->isVisible() && Box->hasFocus();
}

void TDBGridSearchPanel::SetEditorActive(bool Value)
{
    if (Value && !IsFindEditorFocused()) {
        if (FLocation != splExternal) {
            if (!FVisible)
                SetVisible(true);
            TDBGridSearchPanelControl *Control = FGrid->SearchPanelControl();
            if (Control->isVisible())
                Control->FindEditor()->setFocus(Qt::OtherFocusReason);
        }
        FActive = true;
        FGrid->Invalidate();
    } else if (!Value && IsFindEditorFocused()) {
        if (FLocation != splExternal) {
            FGrid->setFocus(Qt::OtherFocusReason);
            // Focus goes to the grid first, and the strip hides only when nothing keeps it open,
            // neither persistence nor text.
            if (!FPersistentShowing && FSearchingText.isEmpty())
                SetVisible(false);
        }
        FActive = false;
        FGrid->Invalidate();
    }
}

void TDBGridSearchPanel::SetSearchingTextInternal(const QString &Value)
{
    // Unlike SetSearchingText, this neither writes the text back into the box nor touches
    // visibility, so the box can report its own text without a loop.
    if (Value == FSearchingText)
        return;
    FSearchingText = Value;
    // The cells highlight the searching text: a new text that filters nothing (a Space, a pick
    // from the history) must still show at once.
    FGrid->Invalidate();
}

void TDBGridSearchPanel::SetFoundColumnIndex(int Value)
{
    if (Value == FFoundColumnIndex)
        return;
    // The grid is asked to show the column before the index is stored, and only the current row is
    // repainted.
    FGrid->ShowFoundColumn(Value);
    FFoundColumnIndex = Value;
    FGrid->InvalidateCurrentRow();
}

void TDBGridSearchPanel::FindNext()
{
    Find(fdDown, 0);
}

void TDBGridSearchPanel::FindPrev()
{
    Find(fdUp, 0);
}

void TDBGridSearchPanel::RestartFind(quint32 TimeOut)
{
    Find(fdAll, TimeOut);
}

void TDBGridSearchPanel::ApplySearchFilter()
{
    FGrid->ApplySearchFilter(FSearchingText);
}

void TDBGridSearchPanel::CancelSearchFilter()
{
    FGrid->CancelSearchFilter();
}

void TDBGridSearchPanel::Find(TFindDirection Direction, quint32 TimeOut)
{
    // Case-insensitive over every visible column, inside a selection when there is one that
    // narrows a search, on the text the cells show (as the keyword filter, so that a find goes to
    // a row the filter keeps), going on from the other end, and not stoppable with Esc.
    TLocateTextOptions Options = ltoCaseInsensitive | ltoAllFields | ltoMatchFormat | ltoIgnoteCurrentPos
            | ltoRestartAfterLastHit;
    if (FGrid->SelectionNarrowsSearch())
        Options |= ltoInsideSelection;
    const TLocateTextDirection Where = Direction == fdDown ? ltdDown : Direction == fdUp ? ltdUp : ltdAll;
    // Any-part matching finds "ab" inside "cab"; an empty text asks for a whole match instead.
    const TLocateTextMatching Matching = FSearchingText.isEmpty() ? ltmWhole : ltmAnyPart;
    FGrid->LocateText(FGrid, QString(), FSearchingText, Options, Where, Matching, lttInAllNodes, TimeOut);
}
