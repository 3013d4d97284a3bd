#pragma once

#include <QColor>

// Colour helpers shared by the grid and the controls drawn on it.
class TDBGridStyle
{
public:
    // AColor tinted with GlassColor: a light wash of the glass colour over the base colour. With
    // Ungray a grey base takes a stronger tint, so that the result never stays grey.
    QColor LightenColor(const QColor &AColor, const QColor &GlassColor, bool Ungray) const;
};
