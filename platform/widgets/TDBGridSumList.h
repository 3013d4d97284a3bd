#pragma once

#include <QHash>
#include <QVariant>

class TColumn;
class TDataGrid;

// Footer sums of a grid: for every column with a number field, the sum over the records of the
// data set's view. Worked out by RecalcAll, which the grid also runs after a wholesale change of
// the data while Active. (The grid draws no footer row; the sums are for code that reads them.)
class TDBGridSumList
{
public:
    explicit TDBGridSumList(TDataGrid *Grid);
    TDBGridSumList(const TDBGridSumList &) = delete;
    TDBGridSumList &operator=(const TDBGridSumList &) = delete;

    bool Active() const { return FActive; }
    // Switching on recalculates.
    void SetActive(bool Value);
    void RecalcAll();

    // The sum of Column's field over the view; null for a column without a number field or
    // while inactive.
    QVariant SumValue(const TColumn *Column) const;
    // Records counted by the last recalculation.
    int RecordCount() const { return FRecordCount; }

private:
    TDataGrid *FGrid;
    bool FActive = false;
    QHash<const TColumn *, qint64> FSums;
    int FRecordCount = 0;
};
