/*
 * Each title setting keeps an optional value of its own and otherwise defers to the column's field
 * name or to the grid's ColumnDefValues.Title. Setters that change the look notify through the
 * column's Changed as a non-layout change. The sort mark goes through the grid whenever the column
 * has one.
 */
#include "platform/widgets/TColumnTitle.h"

#include "platform/widgets/TColumn.h"
#include "platform/widgets/TDataGrid.h"

TColumnTitle::TColumnTitle(TColumn *Column)
    : FColumn(Column)
{
}

QString TColumnTitle::Caption() const
{
    // Read on every call, so a title with no caption follows a change of the field name.
    return FCaption ? *FCaption : FColumn->FieldName();
}

void TColumnTitle::SetCaption(const QString &Value)
{
    FCaption = Value;
    FColumn->Changed(false);
}

bool TColumnTitle::EndEllipsis() const
{
    if (FEndEllipsis)
        return *FEndEllipsis;
    const TDataGrid *Grid = FColumn->Grid();
    return Grid && Grid->ColumnDefValues().Title.EndEllipsis;
}

void TColumnTitle::SetEndEllipsis(bool Value)
{
    FEndEllipsis = Value;
    FColumn->Changed(false);
}

bool TColumnTitle::TitleButton() const
{
    if (FTitleButton)
        return *FTitleButton;
    const TDataGrid *Grid = FColumn->Grid();
    return Grid && Grid->ColumnDefValues().Title.TitleButton;
}

void TColumnTitle::SetTitleButton(bool Value)
{
    // Changes behaviour only, so the column is not notified.
    FTitleButton = Value;
}

void TColumnTitle::SetAlignment(Qt::Alignment Value)
{
    FAlignment = Value;
    FColumn->Changed(false);
}

void TColumnTitle::SetSortMarker(TSortMarker Value)
{
    if (Value == FSortMarker)
        return;
    // With a grid, the grid stores the mark so that it can keep SortIndex in step; without one,
    // only the mark is kept.
    if (TDataGrid *Grid = FColumn->Grid())
        Grid->SetSortMarker(FColumn, Value);
    else
        FSortMarker = Value;
}
