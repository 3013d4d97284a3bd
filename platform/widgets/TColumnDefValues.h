#pragma once

// Values that columns use where they set none of their own.
struct TColumnTitleDefValues
{
    bool TitleButton = false; // titles act as buttons (a click marks the column for sorting)
    bool EndEllipsis = false; // long titles end in an ellipsis
};

struct TColumnDefValues
{
    TColumnTitleDefValues Title;
    bool EndEllipsis = false; // long cell texts end in an ellipsis
};
