#include "platform/widgets/TDBGridStyle.h"

#include <algorithm>

QColor TDBGridStyle::LightenColor(const QColor &AColor, const QColor &GlassColor, bool Ungray) const
{
    const QColor Base = AColor.toRgb();
    const QColor Glass = GlassColor.toRgb();
    // A grey base would swallow a light wash; with Ungray it takes twice the tint.
    const bool Grey = std::max({Base.red(), Base.green(), Base.blue()})
            - std::min({Base.red(), Base.green(), Base.blue()}) < 8;
    const int Share = (Ungray && Grey) ? 40 : 20; // percent of the glass colour
    const auto Mix = [Share](int B, int G) { return B + (G - B) * Share / 100; };
    return QColor(Mix(Base.red(), Glass.red()), Mix(Base.green(), Glass.green()),
                  Mix(Base.blue(), Glass.blue()));
}
