/*
 * Sends every data cell of the grid's table view to the grid's painter and gives each cell the
 * same size hint: the default column width and the grid's current row height.
 */
#include "platform/widgets/TDataGridDelegate.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/widgets/TDataGridPainter.h"

TDataGridDelegate::TDataGridDelegate(TDataGrid *Grid)
    : QAbstractItemDelegate(Grid), FGrid(Grid)
{
}

void TDataGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    FGrid->FPainter->PaintCell(Painter, Option.rect, Index.row(), Index.column());
}

QSize TDataGridDelegate::sizeHint(const QStyleOptionViewItem &Option, const QModelIndex &Index) const
{
    Q_UNUSED(Option);
    Q_UNUSED(Index);
    return QSize(TColumn::DefaultWidth, FGrid->RowHeight());
}
