/*
 * Keeps a 64-bit sum for each column of the grid over all records of its data set. RecalcAll
 * rebuilds every sum and SumValue reads them back. Switching SetActive on recalculates and
 * switching it off drops the sums. While inactive or without an active link the map stays empty,
 * so SumValue gives a null QVariant.
 */
#include "platform/widgets/TDBGridSumList.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"

TDBGridSumList::TDBGridSumList(TDataGrid *Grid)
    : FGrid(Grid)
{
}

void TDBGridSumList::SetActive(bool Value)
{
    // Setting the same state again neither recalculates nor clears.
    if (Value == FActive)
        return;
    FActive = Value;
    if (FActive)
        RecalcAll();
    else
        FSums.clear();
}

void TDBGridSumList::RecalcAll()
{
    FSums.clear();
    FRecordCount = 0;
    if (!FActive || !FGrid->DataLinkActive())
        return;
    const TDataSet *DS = FGrid->DataSet();
    FRecordCount = DS->RecordCount();
    for (int C = 0; C < FGrid->Columns().Count(); ++C) {
        const TColumn *Column = FGrid->Columns()[C];
        const TField *Field = Column->Field();
        // Only ftLargeint fields are summed. Other columns get no entry, so their SumValue is
        // null.
        if (!Field || Field->DataType() != TFieldType::ftLargeint)
            continue;
        qint64 Sum = 0;
        for (int R = 0; R < FRecordCount; ++R)
            Sum += DS->RecordValue(DS->RecordAt(R), Field->Index()).toLongLong();
        FSums.insert(Column, Sum);
    }
}

QVariant TDBGridSumList::SumValue(const TColumn *Column) const
{
    const auto It = FSums.constFind(Column);
    return It == FSums.cend() ? QVariant() : QVariant(*It);
}
