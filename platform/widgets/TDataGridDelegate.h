#pragma once

#include <QAbstractItemDelegate>

class TDataGrid;

// Hands the data cells to the grid's painter (TDataGridPainter), which reads columns, selection and
// search highlighting from the grid.
// The grid edits nothing, so there are no editors.
class TDataGridDelegate : public QAbstractItemDelegate
{
public:
    explicit TDataGridDelegate(TDataGrid *Grid);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;
    QSize sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const override;

private:
    TDataGrid *FGrid;
};
