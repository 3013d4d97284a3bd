#pragma once

#include <QHeaderView>

class TDataGrid;

// The title row of a data grid. Its size hint adds the grid's top strip to the title height, so
// that the table view reserves room for both above the rows; the grid then places the header
// itself below the strip.
class TDataGridTitleHeader : public QHeaderView
{
public:
    explicit TDataGridTitleHeader(TDataGrid *Grid);

    QSize sizeHint() const override;
    // Height of the titles alone (0 without dgTitles).
    int TitleHeight() const;

protected:
    void paintSection(QPainter *Painter, const QRect &Rect, int LogicalIndex) const override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;

private:
    TDataGrid *FGrid;
    Qt::KeyboardModifiers FClickModifiers;
};
