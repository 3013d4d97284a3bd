/*
 * A vertical header that draws each row's indicator cell through the grid's painter and turns
 * left-button presses into row clicks on the grid. Moves, releases and double clicks are accepted
 * and dropped, so the header's own section handling never runs.
 */
#include "platform/widgets/TDataGridIndicator.h"

#include "platform/widgets/TDataGrid.h"
#include "platform/widgets/TDataGridPainter.h"

#include <QMouseEvent>

TDataGridIndicator::TDataGridIndicator(TDataGrid *Grid)
    : QHeaderView(Qt::Vertical, Grid), FGrid(Grid)
{
    // Fixed, unclickable sections: row heights come from the grid, not from the user.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize TDataGridIndicator::sizeHint() const
{
    if (!FGrid->Options().testFlag(dgIndicator))
        return QSize(0, 0);
    // With record numbers the width fits the widest number plus 16 for the marker. For example,
    // 250 rows need the width of "250" plus 16, and never less than 12; an empty grid measures
    // "1".
    int Width = 12;
    if (FGrid->IndicatorOptions().testFlag(gioShowRecNo))
        Width = std::max(Width, fontMetrics().horizontalAdvance(QString::number(std::max(count(), 1))) + 16);
    return QSize(Width, length());
}

void TDataGridIndicator::paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const
{
    FGrid->FPainter->PaintIndicator(Painter, Rect, LogicalIndex);
}

void TDataGridIndicator::mousePressEvent(QMouseEvent *Event)
{
    // The grid sees every press, whatever the button, before the row click.
    FGrid->HeaderPressed(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    const int Row = logicalIndexAt(Event->position().toPoint());
    // logicalIndexAt gives -1 below the last row, and such presses select nothing.
    if (Row >= 0)
        FGrid->RowClicked(Row, -1, Event->modifiers());
}

void TDataGridIndicator::mouseMoveEvent(QMouseEvent *Event)
{
    // Accepting without calling the base class stops the header from starting its own drag
    // selection.
    Event->accept();
}

void TDataGridIndicator::mouseReleaseEvent(QMouseEvent *Event)
{
    Event->accept();
}

void TDataGridIndicator::mouseDoubleClickEvent(QMouseEvent *Event)
{
    Event->accept();
}
