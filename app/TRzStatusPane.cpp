/*
 * Paints the label by hand: frame first, then the text on one line inside the contents rectangle
 * less the margin on each side, with alignment and direction forced left to right.
 */
#include "app/TRzStatusPane.h"

#include <QPainter>
#include <QStyle>

TRzStatusPane::TRzStatusPane(QWidget *Parent)
    : QLabel(Parent)
{
}

void TRzStatusPane::paintEvent(QPaintEvent *Event)
{
    Q_UNUSED(Event);
    QPainter Painter(this);
    drawFrame(&Painter);
    const QRect Area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int Flags = QStyle::visualAlignment(Qt::LeftToRight, alignment()) | Qt::TextForceLeftToRight
                      | Qt::TextSingleLine;
    style()->drawItemText(&Painter, Area, Flags, palette(), isEnabled(), text(), foregroundRole());
}
