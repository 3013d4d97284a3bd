#pragma once

#include "platform/widgets/TNavButton.h"

// The grid's shared 10x10 pictures. Pictures 10 to 14 are the search strip's: a cross, a down
// arrow, an up arrow, three dots and a funnel; the places below 10 are kept free for the grid's
// other pictures and hold empty images. Two sets exist, one for themed and one for plain drawing,
// each with a disabled list; the disabled lists stop at picture 13, since the funnel is only ever
// shown on an enabled button.
class TDBGridRes
{
public:
    using TImageList = TNavButton::TImageList;

    enum { PictureSize = 10, FirstSearchPicture = 10 };
    enum TPicture { picCross = 10, picDownArrow, picUpArrow, picDots, picFunnel };

    static const TImageList &IMList10();
    static const TImageList &IMList10D();
    static const TImageList &IMList10Bmp();
    static const TImageList &IMList10DBmp();

    // Whether the platform draws with a visual style. Starts true; the plain lists and the flat
    // strip serve when it is switched off.
    static bool ThemesEnabled();
    static void SetThemesEnabled(bool Value);

private:
    enum TLook { lkThemed, lkThemedDisabled, lkPlain, lkPlainDisabled };
    static TImageList MakeList(TLook Look, int Count);
    static QPixmap MakePicture(TLook Look, int Index);
};
