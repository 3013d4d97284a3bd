/*
 * A table model whose row and column counts live in FRowCount and FColumnCount. They change only
 * through Reset and the single-row insert and remove calls, each inside Qt's begin and end
 * notifications. Cell text and title captions are fetched from the grid whenever the view asks.
 * RowChanged and TitlesChanged only signal repaints of ranges that are already counted.
 */
#include "platform/widgets/TDataGridModel.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSet.h"

TDataGridModel::TDataGridModel(TDataGrid *Grid)
    : QAbstractTableModel(Grid), FGrid(Grid)
{
}

int TDataGridModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FRowCount;
}

int TDataGridModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : FColumnCount;
}

QVariant TDataGridModel::data(const QModelIndex &Index, int Role) const
{
    if (Role != Qt::DisplayRole || !Index.isValid())
        return {};
    // Only display text is served, and the column number indexes the grid's column list directly.
    return FGrid->CellText(Index.row(), FGrid->Columns()[Index.column()]);
}

QVariant TDataGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal)
        return {};
    const TColumn *Column = FGrid->Columns()[Section];
    // A title with no column behind it has no caption.
    return Column ? QVariant(Column->Title().Caption()) : QVariant();
}

Qt::ItemFlags TDataGridModel::flags(const QModelIndex &Index) const
{
    return Index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TDataGridModel::Reset()
{
    beginResetModel();
    // An inactive link shows no rows, whatever the data set holds.
    FRowCount = FGrid->DataLinkActive() ? FGrid->DataSet()->RecordCount() : 0;
    FColumnCount = FGrid->Columns().Count();
    endResetModel();
}

void TDataGridModel::RowInserted(int Row)
{
    // The count grows by one inside the notification, so Row must be within 0..FRowCount.
    beginInsertRows(QModelIndex(), Row, Row);
    ++FRowCount;
    endInsertRows();
}

void TDataGridModel::RowRemoved(int Row)
{
    beginRemoveRows(QModelIndex(), Row, Row);
    --FRowCount;
    endRemoveRows();
}

void TDataGridModel::RowChanged(int Row)
{
    // Rows outside the counted range, or a grid with no columns, would give invalid indexes, so no
    // signal is sent for them.
    if (Row >= 0 && Row < FRowCount && FColumnCount > 0)
        emit dataChanged(index(Row, 0), index(Row, FColumnCount - 1), {Qt::DisplayRole});
}

void TDataGridModel::TitlesChanged()
{
    if (FColumnCount > 0)
        emit headerDataChanged(Qt::Horizontal, 0, FColumnCount - 1);
}
