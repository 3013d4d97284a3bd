#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <functional>

class TColumn;
class TMemRecord;

// The look of one data cell, worked out anew each time the cell is drawn. A column's
// OnGetCellParams may change any member; only the drawing changes, never the record.
// The keyword filter and the find search the Text that the event leaves, and the filter keeps it
// per record until the record's values change: the Text must follow from the record and the
// column alone.
struct TColCellParams
{
    QString Text;                  // the column's display text; the cell shows what is left here
    QColor Background;             // fill colour of the cell (before selection highlighting)
    QFont Font;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool ReadOnly = false;
    const TMemRecord *Record = nullptr; // the record drawn; read its other fields with TField::ValueOf
    int Row = -1;                       // its index in the data set's view; -1 when the text is
                                        // asked for outside painting (filter, find)
    bool Drawing = false;               // the cell is being drawn; false when its text is asked for
                                        // the grid's copy, the filter or the find, which may want
                                        // the whole text where the cell shows a shortened one
};

// Cell display event: Sender is the column; EditMode is always false (the grid has no editor).
using TColCellParamsEvent = std::function<void(TColumn *Sender, bool EditMode, TColCellParams &Params)>;

// Update-data event, raised with the new value before the grid stores it. Text is the new value as
// text, Value the new value; a handler may change both, pick the text with UseText, or set Handled
// to store nothing itself.
using TColCellUpdateDataEvent =
    std::function<void(TColumn *Sender, QString &Text, QVariant &Value, bool &UseText, bool &Handled)>;
