#pragma once

#include "platform/data/TDataEvent.h"
#include "platform/data/TDataSetState.h"

#include <QtGlobal>

#include <vector>

class TDataLink;
class TDataSet;

// Connects data links (grids and the like) to one data set and passes its notifications on.
// Neither owns the other: a data set that is destroyed lets its data sources go (DataSet becomes
// null and the links hear ActiveChanged), and a data source that is destroyed lets its links go.
class TDataSource
{
public:
    explicit TDataSource(TDataSet *DataSet = nullptr);
    TDataSource(const TDataSource &) = delete;
    TDataSource &operator=(const TDataSource &) = delete;
    ~TDataSource();

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *DataSet);
    // The data set's state; dsInactive when there is no data set or it is closed.
    TDataSetState State() const;

private:
    friend class TDataSet;
    friend class TDataLink;

    void AddDataLink(TDataLink *Link);
    void RemoveDataLink(TDataLink *Link);
    void DataEvent(TDataEvent Event, qintptr Info);

    TDataSet *FDataSet = nullptr;
    std::vector<TDataLink *> FDataLinks;
};
