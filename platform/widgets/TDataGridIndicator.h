#pragma once

#include <QHeaderView>

class TDataGrid;

// The indicator column left of the rows: the current-row marker (or record numbers). A press in
// it acts like a press on the row.
class TDataGridIndicator : public QHeaderView
{
public:
    explicit TDataGridIndicator(TDataGrid *Grid);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    TDataGrid *FGrid;
};
