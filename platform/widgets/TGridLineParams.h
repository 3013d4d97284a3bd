#pragma once

#include <QColor>

// Colours of the grid lines. An invalid colour means the default of the palette.
struct TGridLineParams
{
    QColor DarkColor;   // lines between data cells and around fixed cells
    QColor BrightColor; // the light edge of raised fixed cells

    QColor GetDarkColor() const;
    QColor GetBrightColor() const;
};
