#include "platform/data/TDataSource.h"

#include "platform/data/TDataLink.h"
#include "platform/data/TDataSet.h"

#include <algorithm>

TDataSource::TDataSource(TDataSet *DataSet)
{
    SetDataSet(DataSet);
}

TDataSource::~TDataSource()
{
    SetDataSet(nullptr);
    // Links that outlive us must not keep a dangling source.
    while (!FDataLinks.empty())
        FDataLinks.back()->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet *DataSet)
{
    if (DataSet == FDataSet)
        return;
    // Links first let the old data set go (a grid removes what it laid on it), then meet the new one.
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet = nullptr;
        DataEvent(TDataEvent::deActiveChange, 0);
    }
    FDataSet = DataSet;
    if (FDataSet) {
        FDataSet->AddDataSource(this);
        DataEvent(TDataEvent::deActiveChange, 0);
    }
}

TDataSetState TDataSource::State() const
{
    return FDataSet ? FDataSet->State() : TDataSetState::dsInactive;
}

void TDataSource::AddDataLink(TDataLink *Link)
{
    FDataLinks.push_back(Link);
}

void TDataSource::RemoveDataLink(TDataLink *Link)
{
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), Link), FDataLinks.end());
}

void TDataSource::DataEvent(TDataEvent Event, qintptr Info)
{
    // A link may leave (or another may join) from inside its notification: walk a copy and
    // skip the ones that have gone meanwhile.
    const std::vector<TDataLink *> Links = FDataLinks;
    for (TDataLink *Link : Links) {
        if (std::find(FDataLinks.begin(), FDataLinks.end(), Link) != FDataLinks.end())
            Link->DataEvent(Event, Info);
    }
}
