#pragma once

#include <QAbstractItemDelegate>

class TDataGrid;

// Draws data cells through the grid (which knows columns, selection and search highlighting).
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
