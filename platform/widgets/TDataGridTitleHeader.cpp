#include "platform/widgets/TDataGridTitleHeader.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/widgets/TDataGridPainter.h"

#include <QMouseEvent>

TDataGridTitleHeader::TDataGridTitleHeader(TDataGrid *Grid)
    : QHeaderView(Qt::Horizontal, Grid), FGrid(Grid)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setMinimumSectionSize(4);
    setDefaultSectionSize(TColumn::DefaultWidth);
    connect(this, &QHeaderView::sectionClicked, this,
            [this](int Logical) { FGrid->TitleClicked(Logical, FClickModifiers); });
}

int TDataGridTitleHeader::TitleHeight() const
{
    return FGrid->Options().testFlag(dgTitles) ? FGrid->RowHeight() + 4 : 0;
}

QSize TDataGridTitleHeader::sizeHint() const
{
    // The table view keeps this height free above the rows: the strip and the titles.
    return QSize(length(), TitleHeight() + FGrid->TopStripHeight());
}

void TDataGridTitleHeader::paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const
{
    FGrid->FPainter->PaintTitle(Painter, Rect, LogicalIndex);
}

void TDataGridTitleHeader::mousePressEvent(QMouseEvent *Event)
{
    FGrid->HeaderPressed(Event);
    if (Event->button() == Qt::LeftButton)
        QHeaderView::mousePressEvent(Event);
}

void TDataGridTitleHeader::mouseReleaseEvent(QMouseEvent *Event)
{
    // The click signal carries no modifiers; the release that raises it does.
    FClickModifiers = Event->modifiers();
    QHeaderView::mouseReleaseEvent(Event);
}

void TDataGridTitleHeader::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // A quick second click is another click (it turns the sort mark again); the header's own
    // double click would size the column to its contents, which means reading rows.
    mousePressEvent(Event);
}
