#pragma once

#include "platform/widgets/TDataGridOptions.h"

#include <QString>

#include <optional>

class TColumn;

// The title of a column: caption, ellipsis and button behaviour, and its sort mark.
class TColumnTitle
{
public:
    explicit TColumnTitle(TColumn *Column);
    TColumnTitle(const TColumnTitle &) = delete;
    TColumnTitle &operator=(const TColumnTitle &) = delete;

    TColumn *Column() const { return FColumn; }

    // The caption given, else the column's field name.
    QString Caption() const;
    bool HasCaption() const { return FCaption.has_value(); }
    void SetCaption(const QString &Value);

    // Own value, else the grid's ColumnDefValues.Title.
    bool EndEllipsis() const;
    void SetEndEllipsis(bool Value);
    bool TitleButton() const;
    void SetTitleButton(bool Value);

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value);

    // The sort mark. Setting it from code only changes the mark; title clicks also sort when the
    // grid sorts locally. SortIndex is the column's place among the marked columns, from 1
    // (0 when unmarked); the grid keeps it.
    TSortMarker SortMarker() const { return FSortMarker; }
    void SetSortMarker(TSortMarker Value);
    int SortIndex() const { return FSortIndex; }

private:
    friend class TDataGrid;

    TColumn *FColumn;
    std::optional<QString> FCaption;
    std::optional<bool> FEndEllipsis;
    std::optional<bool> FTitleButton;
    Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    TSortMarker FSortMarker = smNone;
    int FSortIndex = 0;
};
