/*
 * Attaches a link to one data source, mirrors the data set's active and editing state in FActive
 * and FEditing, and turns data events into virtual notifications. SetDataSource and the destructor
 * keep the source's link list in step with FDataSource. Row and layout events default to
 * DataSetChanged.
 */
#include "platform/data/TDataLink.h"

#include "platform/data/TDataSet.h"
#include "platform/data/TDataSource.h"

TDataLink::~TDataLink()
{
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource *Source)
{
    // The same source again returns early, so the link is never registered twice.
    if (Source == FDataSource)
        return;
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
    FDataSource = Source;
    if (FDataSource)
        FDataSource->AddDataLink(this);
    // Runs for a null source too, so a detached link reports itself inactive.
    UpdateState();
}

TDataSet *TDataLink::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TDataLink::RowInserted(int ViewIndex)
{
    Q_UNUSED(ViewIndex);
    DataSetChanged();
}

void TDataLink::RowRemoved(int ViewIndex)
{
    Q_UNUSED(ViewIndex);
    DataSetChanged();
}

void TDataLink::LayoutChanged()
{
    DataSetChanged();
}

void TDataLink::UpdateState()
{
    TDataSet *DS = DataSet();
    const bool Active = DS && DS->Active();
    const bool Editing = Active && (DS->State() == TDataSetState::dsEdit
                                    || DS->State() == TDataSetState::dsInsert);
    if (Active != FActive) {
        FActive = Active;
        // Clearing FEditing here means an inactive link never counts as editing, and no
        // EditingChanged follows its deactivation.
        if (!Active)
            FEditing = false;
        ActiveChanged();
    }
    if (Editing != FEditing) {
        FEditing = Editing;
        EditingChanged();
    }
}

void TDataLink::DataEvent(TDataEvent Event, qintptr Info)
{
    switch (Event) {
    case TDataEvent::deActiveChange:
        UpdateState();
        break;
    case TDataEvent::deUpdateState:
        UpdateState();
        // StateChanged comes after UpdateState has refreshed both flags, and only for an active
        // link.
        if (FActive)
            StateChanged();
        break;
    default:
        // Every other event is dropped while inactive, so no handler runs against a closed or
        // missing data set.
        if (!FActive)
            return;
        switch (Event) {
        case TDataEvent::deDataSetChange:
            DataSetChanged();
            break;
        case TDataEvent::deRowInserted:
            RowInserted(static_cast<int>(Info));
            break;
        case TDataEvent::deRowRemoved:
            RowRemoved(static_cast<int>(Info));
            break;
        case TDataEvent::deRecordChange:
            RecordChanged(reinterpret_cast<TField *>(Info));
            break;
        case TDataEvent::deDataSetScroll:
            DataSetScrolled();
            break;
        case TDataEvent::deLayoutChange:
            LayoutChanged();
            break;
        default:
            break;
        }
    }
}
