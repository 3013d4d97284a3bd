/*
 * Draws the grid's data cells, titles, indicator cells and fixed frames from state it reads off
 * the grid. A data cell is painted in layers: the background (highlight colours when current or
 * selected), then the grid lines, then either a check box or the text with search matches marked,
 * and last a frame around the found cell. Titles and indicator cells first get the fixed frame,
 * then a sort marker with its order number or a row marker. Every method saves and restores the
 * painter around its clip, brush and font changes, so one cell's settings do not carry into the
 * next.
 */
#include "platform/widgets/TDataGridPainter.h"

#include "platform/core/KeywordText.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDBGridSelection.h"
#include "platform/widgets/TDataGrid.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QTextLayout>

#include <algorithm>

namespace {

// The highlight behind searched text in cells.
const QColor SearchHighlightColor(255, 222, 96);

} // namespace

TDataGridPainter::TDataGridPainter(const TDataGrid &Grid)
    : FGrid(Grid)
{
}

void TDataGridPainter::PaintCell(QPainter *Painter, const QRect &Rect, int Row, int ColumnIndex) const
{
    // Items gives no column for an index it does not hold; the background and lines are still
    // drawn then.
    TColumn *Column = FGrid.Columns().Items(ColumnIndex);
    const TColCellParams P = FGrid.CellParams(Row, Column, true);
    // The current row colours the whole row with dgRowSelect, otherwise only the cell in the
    // grid's selected column.
    const bool Current = FGrid.RowHighlighted(Row)
            && (FGrid.Options().testFlag(dgRowSelect) || ColumnIndex == FGrid.SelectedIndex());
    const bool InSelection = FGrid.Selection().IsCellSelected(Row, Column);
    const bool Selected = InSelection || Current;
    // Selected rows take the focus colour while the grid has the focus; the current row only
    // with dghHighlightFocus, and the quieter colour otherwise.
    const bool Active = FGrid.hasFocus() && (InSelection || FGrid.OptionsExt().testFlag(dghHighlightFocus));
    // Active picks the focus highlight colour and Inactive the quieter one.
    const QPalette::ColorGroup Group = Active ? QPalette::Active : QPalette::Inactive;
    QColor Background = P.Background;
    QColor Foreground = FGrid.palette().color(QPalette::Text);
    if (Selected) {
        Background = FGrid.palette().color(Group, QPalette::Highlight);
        Foreground = FGrid.palette().color(Group, QPalette::HighlightedText);
    }
    // The cell's own background shows only when the cell is neither current nor selected.
    Painter->fillRect(Rect, Background);

    // Lines take the last pixel column and row of the cell, so neighbouring cells each draw just
    // their right and bottom edges.
    const int RightLine = FGrid.Options().testFlag(dgColLines) ? 1 : 0;
    const int BottomLine = FGrid.Options().testFlag(dgRowLines) ? 1 : 0;
    Painter->setPen(FGrid.GridLineParams().GetDarkColor());
    if (RightLine)
        Painter->drawLine(Rect.topRight(), Rect.bottomRight());
    if (BottomLine)
        Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
    // Without a column or a record, the cell stays an empty background with its lines.
    if (!Column || !P.Record)
        return;

    // The content area leaves out the line pixels so that nothing paints over them.
    const QRect Cell = Rect.adjusted(0, 0, -RightLine, -BottomLine);
    if (Column->Checkboxes() && Column->Field()) {
        QStyleOptionButton Box;
        // The box is 13 pixels square at most and shrinks with small cells. For example, a 40×10
        // cell gives min(13, 38, 8) = 8.
        const int Side = std::min({13, Cell.width() - 2, Cell.height() - 2});
        Box.rect = QRect(0, 0, Side, Side);
        Box.rect.moveCenter(Cell.center());
        Box.state = QStyle::State_Enabled
                | (Column->Field()->ValueOf(P.Record).toBool() ? QStyle::State_On : QStyle::State_Off);
        FGrid.style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &Box, Painter, &FGrid);
    } else {
        // Two pixels of padding on each side of the text.
        const QRect TextRect = Cell.adjusted(2, 0, -2, 0);
        const QFontMetrics Metrics(P.Font);
        // Without EndEllipsis, long text is cut off by the clip instead.
        const QString Shown = Column->EndEllipsis()
                ? Metrics.elidedText(P.Text, Qt::ElideRight, TextRect.width()) : P.Text;
        // The clip is undone before the found-cell frame, which draws inside Cell but is not text.
        Painter->save();
        Painter->setClipRect(Cell, Qt::IntersectClip);
        PaintCellText(Painter, TextRect, Shown, P, Foreground);
        Painter->restore();
    }
    // The frame marks the found cell only on the current row while a search runs. The two-pixel
    // pen, inset by one, keeps it inside Cell.
    if (Row == FGrid.FCurrentRow && ColumnIndex == FGrid.FoundColumn() && FGrid.IsSearchingState()) {
        Painter->setPen(QPen(FGrid.palette().color(QPalette::Active, QPalette::Highlight).darker(150), 2));
        Painter->drawRect(Cell.adjusted(1, 1, -1, -1));
    }
}

void TDataGridPainter::PaintCellText(QPainter *Painter, const QRect &TextRect, const QString &Shown,
                                     const TColCellParams &Params, const QColor &Foreground) const
{
    // Left to right whatever the text begins with: a name that starts with a Hebrew or Arabic
    // letter keeps its extension at the right end, as every other name does, instead of taking
    // the direction of its first letter ("אבג.txt" as "txt.אבג"). Runs of such letters still
    // read right to left within the line.
    const QList<QTextLayout::FormatRange> Found =
            FGrid.IsSearchingState() ? SearchHighlights(Shown, Foreground) : QList<QTextLayout::FormatRange>();
    // The pen set here colours every character that a found range does not recolour.
    Painter->setFont(Params.Font);
    Painter->setPen(Foreground);
    // Without matches the simpler drawText path is enough.
    if (Found.isEmpty()) {
        Painter->drawText(TextRect, static_cast<int>(Params.Alignment | Qt::TextSingleLine | Qt::TextForceLeftToRight),
                          Shown);
        return;
    }

    // The same line as drawText lays out, with the searched text marked where the layout puts
    // it, so that the mark covers the found characters also where a right-to-left run reorders
    // them.
    QTextOption Option(Params.Alignment & Qt::AlignHorizontal_Mask);
    // One unwrapped line as wide as the text area, as drawText would lay it out.
    Option.setTextDirection(Qt::LeftToRight);
    Option.setWrapMode(QTextOption::NoWrap);
    QTextLayout Layout(Shown, Params.Font, Painter->device());
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QTextLine Line = Layout.createLine();
    Line.setLineWidth(TextRect.width());
    Layout.endLayout();
    // Vertical placement copies drawText's alignment. For example, a 20-pixel area and a 14-pixel
    // line under AlignVCenter start 3 pixels down.
    qreal Top = TextRect.top();
    if (Params.Alignment & Qt::AlignVCenter)
        Top += (TextRect.height() - Line.height()) / 2;
    else if (Params.Alignment & Qt::AlignBottom)
        Top += TextRect.height() - Line.height();
    Painter->setClipRect(TextRect, Qt::IntersectClip); // drawText clips there too
    Layout.draw(Painter, QPointF(TextRect.left(), Top), Found);
}

QList<QTextLayout::FormatRange> TDataGridPainter::SearchHighlights(const QString &Shown,
                                                                  const QColor &Foreground) const
{
    QList<QTextLayout::FormatRange> Ranges;
    const QString Text = FGrid.GetSearchingText();
    // An empty key would match at every position and never move the loop forward.
    if (Text.isEmpty() || Shown.isEmpty())
        return Ranges;
    // The keyword filter's and the find's rule, so that the highlight marks what they found;
    // upper-casing keeps every code unit in its place.
    const QString Key = UpperCodeUnits(Text);
    const QString Upper = UpperCodeUnits(Shown);
    // The search resumes after each match, so matches never overlap: "AA" in "AAAA" is marked at 0
    // and 2.
    for (qsizetype At = Upper.indexOf(Key, 0, Qt::CaseSensitive); At >= 0;
         At = Upper.indexOf(Key, At + Key.size(), Qt::CaseSensitive)) {
        QTextLayout::FormatRange Range;
        Range.start = static_cast<int>(At);
        Range.length = static_cast<int>(Key.size());
        Range.format.setBackground(SearchHighlightColor);
        // The foreground is set so that matched text keeps the cell's colour, including the
        // highlighted-text colour, over the yellow.
        Range.format.setForeground(Foreground);
        Ranges.append(Range);
    }
    return Ranges;
}

void TDataGridPainter::PaintFixedFrame(QPainter *Painter, const QRect &Rect) const
{
    Painter->fillRect(Rect, FGrid.FixedColor());
    // The bright top and left edges appear only with dghFixed3D on a grid that is not flat.
    if (FGrid.OptionsExt().testFlag(dghFixed3D) && !FGrid.Flat()) {
        Painter->setPen(FGrid.GridLineParams().GetBrightColor());
        Painter->drawLine(Rect.topLeft(), Rect.topRight());
        Painter->drawLine(Rect.topLeft(), Rect.bottomLeft());
    }
    // The dark right and bottom edges are always drawn, so neighbouring fixed cells share a single
    // dark separator.
    Painter->setPen(FGrid.GridLineParams().GetDarkColor());
    Painter->drawLine(Rect.topRight(), Rect.bottomRight());
    Painter->drawLine(Rect.bottomLeft(), Rect.bottomRight());
}

void TDataGridPainter::PaintTitle(QPainter *Painter, const QRect &Rect, int ColumnIndex) const
{
    PaintFixedFrame(Painter, Rect);
    const TColumn *Column = FGrid.Columns().Items(ColumnIndex);
    if (!Column)
        return;
    // The caption area leaves 3 pixels at the left, 4 at the right, and the bottom frame line.
    QRect TextRect = Rect.adjusted(3, 0, -4, -1);
    const TSortMarker Marker = Column->Title().SortMarker();
    if (Marker != smNone) {
        // A small triangle at the right edge: up for ascending, down for descending; with several
        // marked columns their order stands beside it.
        const int Cx = TextRect.right() - 4;
        // The triangle is 8 pixels wide and 4 high, centred 4 pixels inside the caption area's
        // right edge.
        const int Cy = Rect.center().y();
        QPolygon Triangle;
        if (Marker == smAscending)
            Triangle << QPoint(Cx - 4, Cy + 2) << QPoint(Cx + 4, Cy + 2) << QPoint(Cx, Cy - 2);
        else
            Triangle << QPoint(Cx - 4, Cy - 2) << QPoint(Cx + 4, Cy - 2) << QPoint(Cx, Cy + 2);
        Painter->save();
        Painter->setRenderHint(QPainter::Antialiasing);
        Painter->setPen(FGrid.palette().color(QPalette::ButtonText));
        Painter->setBrush(FGrid.TitleParams().SortMarkerStyle == smstSolid ? FGrid.palette().color(QPalette::ButtonText)
                                                                    : QColor(Qt::transparent));
        Painter->drawPolygon(Triangle);
        Painter->restore();
        // The caption now ends 2 pixels before the triangle's left corner at Cx - 4.
        TextRect.setRight(Cx - 6);
        // The order number appears only when more than one column is marked.
        if (FGrid.SortMarkedColumns().size() > 1) {
            QFont Small = FGrid.font();
            // Three quarters of the grid's font size, but never under 5 points; a font sized in
            // pixels reports a negative point size and so gets 5.
            Small.setPointSizeF(std::max(5.0, Small.pointSizeF() * 0.75));
            const QString Number = QString::number(Column->Title().SortIndex());
            const int W = QFontMetrics(Small).horizontalAdvance(Number);
            Painter->save();
            Painter->setFont(Small);
            Painter->setPen(FGrid.palette().color(QPalette::ButtonText));
            Painter->drawText(QRect(TextRect.right() - W, Rect.top(), W, Rect.height()),
                              Qt::AlignVCenter | Qt::AlignRight, Number);
            Painter->restore();
            // Two pixels of gap between the number and the caption.
            TextRect.setRight(TextRect.right() - W - 2);
        }
    }
    // The ellipsis is measured against the area that is left once the marker and number have taken
    // their room.
    const QString Caption = Column->Title().EndEllipsis()
            ? FGrid.fontMetrics().elidedText(Column->Title().Caption(), Qt::ElideRight, TextRect.width())
            : Column->Title().Caption();
    Painter->save();
    // The clip keeps a caption without an ellipsis from running over the marker and the number.
    Painter->setClipRect(TextRect.adjusted(0, 0, 1, 0), Qt::IntersectClip);
    Painter->setPen(FGrid.palette().color(QPalette::ButtonText));
    Painter->drawText(TextRect, static_cast<int>(Column->Title().Alignment() | Qt::TextSingleLine), Caption);
    Painter->restore();
}

void TDataGridPainter::PaintIndicator(QPainter *Painter, const QRect &Rect, int Row) const
{
    PaintFixedFrame(Painter, Rect);
    Painter->save();
    Painter->setPen(FGrid.palette().color(QPalette::ButtonText));
    // Record numbers are one-based and right-aligned, leaving 12 pixels at the right for the row
    // marker.
    if (FGrid.IndicatorOptions().testFlag(gioShowRecNo))
        Painter->drawText(Rect.adjusted(0, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight, QString::number(Row + 1));
    // The marker needs an active link because it reads the data set's state.
    if (FGrid.IndicatorOptions().testFlag(gioShowRowIndicator) && Row == FGrid.FCurrentRow && FGrid.DataLinkActive()) {
        const QPoint C(Rect.right() - 6, Rect.center().y());
        // A star while inserting, an I-beam while editing, and a filled pointer otherwise.
        switch (FGrid.DataSet()->State()) {
        case TDataSetState::dsInsert:
            Painter->drawText(QRect(C.x() - 5, Rect.top(), 10, Rect.height()), Qt::AlignCenter, QStringLiteral("*"));
            break;
        case TDataSetState::dsEdit:
            Painter->drawLine(C.x(), C.y() - 4, C.x(), C.y() + 4);
            Painter->drawLine(C.x() - 2, C.y() - 4, C.x() + 2, C.y() - 4);
            Painter->drawLine(C.x() - 2, C.y() + 4, C.x() + 2, C.y() + 4);
            break;
        default: {
            // The brush change is undone by the restore below.
            Painter->setBrush(FGrid.palette().color(QPalette::ButtonText));
            Painter->drawPolygon(QPolygon() << QPoint(C.x() - 2, C.y() - 4) << QPoint(C.x() + 2, C.y())
                                            << QPoint(C.x() - 2, C.y() + 4));
            break;
        }
        }
    }
    Painter->restore();
}
