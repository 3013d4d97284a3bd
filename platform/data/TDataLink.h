#pragma once

#include "platform/data/TDataEvent.h"

#include <QtGlobal>

class TDataSet;
class TDataSource;
class TField;

// An observer of a data set through a data source. Subclasses override the notifications they
// care about; a grid follows single-row changes through RowInserted/RowRemoved (which default to
// DataSetChanged) and re-reads everything on DataSetChanged, so it never rebuilds itself per row
// of a wholesale operation.
class TDataLink
{
public:
    TDataLink() = default;
    TDataLink(const TDataLink &) = delete;
    TDataLink &operator=(const TDataLink &) = delete;
    virtual ~TDataLink();

    TDataSource *DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource *Source);
    TDataSet *DataSet() const; // null without a data source
    // A data source with an open data set.
    bool Active() const { return FActive; }
    // The data set is editing or inserting.
    bool Editing() const { return FEditing; }

protected:
    // Active() flipped: a data set was opened or closed, or the link met or left one.
    // When it becomes active, read everything afresh (no DataSetChanged follows).
    virtual void ActiveChanged() {}
    // Wholesale: rows may have come, gone or moved, and the cursor with them.
    virtual void DataSetChanged() {}
    // One row entered the view at ViewIndex (the rows from there on moved down by one).
    virtual void RowInserted(int ViewIndex);
    // The row at ViewIndex left the view (the rows after it moved up by one).
    virtual void RowRemoved(int ViewIndex);
    // The current record's values changed: Field, or every field when null.
    virtual void RecordChanged(TField *Field) { Q_UNUSED(Field); }
    // The cursor moved (read DataSet()->CurrentIndex()).
    virtual void DataSetScrolled() {}
    // Editing() flipped.
    virtual void EditingChanged() {}
    // The data set's State changed (also when Editing() did not flip).
    virtual void StateChanged() {}
    // Fields were added or removed. Defaults to DataSetChanged.
    virtual void LayoutChanged();

private:
    friend class TDataSource;
    void DataEvent(TDataEvent Event, qintptr Info);
    void UpdateState(); // recomputes Active and Editing, sending ActiveChanged/EditingChanged

    TDataSource *FDataSource = nullptr;
    bool FActive = false;
    bool FEditing = false;
};
