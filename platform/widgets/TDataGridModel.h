#pragma once

#include <QAbstractTableModel>

class TDataGrid;

// The item model behind a data grid: rows are the data set's view, columns the grid's columns.
// It keeps its own row and column counts and changes them only through the notifications below,
// so the view never sees a count that it was not told about (under the grid's layout lock the data
// set may run ahead; the grid then resets the model once).
class TDataGridModel : public QAbstractTableModel
{
public:
    explicit TDataGridModel(TDataGrid *Grid);

    int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &Index) const override;

    // One model reset: re-reads the row and column counts.
    void Reset();
    void RowInserted(int Row);
    void RowRemoved(int Row);
    void RowChanged(int Row);
    void TitlesChanged();

private:
    TDataGrid *FGrid;
    int FRowCount = 0;
    int FColumnCount = 0;
};
