#pragma once

#include <QList>
#include <QTextLayout>
#include <Qt>

class QColor;
class QPainter;
class QRect;
class QString;
class TDataGrid;
struct TColCellParams;

// Draws what a data grid shows: its data cells (colours of the current and selected rows, cell
// lines, check boxes, the searched text and the found cell), its titles with their sort markers,
// its indicator column and the fixed frame of the corner. It reads the grid's state and changes
// nothing; the grid decides what is current, selected, searched or sorted.
class TDataGridPainter
{
public:
    explicit TDataGridPainter(const TDataGrid &Grid);

    // One data cell: Row in the data set's view, ColumnIndex in the grid's columns.
    void PaintCell(QPainter *Painter, const QRect &Rect, int Row, int ColumnIndex) const;
    void PaintTitle(QPainter *Painter, const QRect &Rect, int ColumnIndex) const;
    void PaintIndicator(QPainter *Painter, const QRect &Rect, int Row) const;
    // The background and edges of a fixed cell (title, indicator, corner).
    void PaintFixedFrame(QPainter *Painter, const QRect &Rect) const;

private:
    // The text of a data cell, with the searched text marked while the grid searches.
    void PaintCellText(QPainter *Painter, const QRect &TextRect, const QString &Shown,
                       const TColCellParams &Params, const QColor &Foreground) const;
    // Every occurrence of the searched text in Shown, as ranges of the cell's text layout.
    QList<QTextLayout::FormatRange> SearchHighlights(const QString &Shown, const QColor &Foreground) const;

    const TDataGrid &FGrid;
};
