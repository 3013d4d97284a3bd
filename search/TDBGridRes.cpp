/*
 * Builds the grid's 10x10 pictures at run time from character masks and hands them out as four
 * image lists: themed or plain, each enabled or disabled. MakeList asks MakePicture for every
 * index from 0 up, so a picture's place in a list equals its picture index, and the places below
 * FirstSearchPicture stay transparent. Each list is built once, on its first call, and kept in a
 * function-local static. The themes switch is a single flag in this file that starts on.
 */
#include "search/TDBGridRes.h"

#include <QPainter>

namespace {

// Each picture as ten rows of ten pixels; '#' is ink.
const char *const PictureMasks[5][10] = {
    {// cross
     "..........", ".##....##.", "..##..##..", "...####...", "....##....",
     "...####...", "..##..##..", ".##....##.", "..........", ".........."},
    {// down arrow
     "..........", "..........", "..........", ".########.", "..######..",
     "...####...", "....##....", "..........", "..........", ".........."},
    {// up arrow
     "..........", "..........", "..........", "....##....", "...####...",
     "..######..", ".########.", "..........", "..........", ".........."},
    {// three dots
     "..........", "..........", "..........", "..........", "..........",
     "..........", ".##.##.##.", ".##.##.##.", "..........", ".........."},
    {// funnel
     "##########", ".########.", "..######..", "...####...", "....##....",
     "....##....", "....##....", "....##....", "....#.....", ".........."},
};

bool ThemesOn = true;

} // namespace

bool TDBGridRes::ThemesEnabled()
{
    return ThemesOn;
}

void TDBGridRes::SetThemesEnabled(bool Value)
{
    ThemesOn = Value;
}

QPixmap TDBGridRes::MakePicture(TLook Look, int Index)
{
    QPixmap Picture(PictureSize, PictureSize);
    Picture.fill(Qt::transparent);
    // Places 0 to 9 come back as empty transparent images, and index 10 maps to mask 0.
    if (Index < FirstSearchPicture)
        return Picture;
    const char *const *Mask = PictureMasks[Index - FirstSearchPicture];
    QPainter Painter(&Picture);
    const auto Ink = [&](const QColor &Color, int Dx, int Dy) {
        for (int Y = 0; Y < PictureSize; ++Y)
            for (int X = 0; X < PictureSize; ++X)
                if (Mask[Y][X] == '#' && X + Dx < PictureSize && Y + Dy < PictureSize)
                    Painter.fillRect(X + Dx, Y + Dy, 1, 1, Color);
    };
    switch (Look) {
    case lkThemed:
        Ink(QColor(0x3c, 0x46, 0x5a), 0, 0);
        break;
    case lkThemedDisabled:
        Ink(QColor(0xa0, 0xa4, 0xaa), 0, 0);
        break;
    case lkPlain:
        Ink(Qt::black, 0, 0);
        break;
    case lkPlainDisabled:
        // The classic engraved look: a white copy one pixel down and right under grey ink.
        Ink(Qt::white, 1, 1);
        Ink(QColor(0x80, 0x80, 0x80), 0, 0);
        break;
    }
    return Picture;
}

TDBGridRes::TImageList TDBGridRes::MakeList(TLook Look, int Count)
{
    TImageList List;
    for (int I = 0; I < Count; ++I)
        List.append(MakePicture(Look, I));
    return List;
}

const TDBGridRes::TImageList &TDBGridRes::IMList10()
{
    // picFunnel + 1 gives 15 entries, indices 0 to 14, so the funnel is included.
    static const TImageList List = MakeList(lkThemed, picFunnel + 1);
    return List;
}

const TDBGridRes::TImageList &TDBGridRes::IMList10D()
{
    // picDots + 1 gives 14 entries, indices 0 to 13, so this list has no funnel.
    static const TImageList List = MakeList(lkThemedDisabled, picDots + 1);
    return List;
}

const TDBGridRes::TImageList &TDBGridRes::IMList10Bmp()
{
    static const TImageList List = MakeList(lkPlain, picFunnel + 1);
    return List;
}

const TDBGridRes::TImageList &TDBGridRes::IMList10DBmp()
{
    static const TImageList List = MakeList(lkPlainDisabled, picFunnel + 1);
    return List;
}
