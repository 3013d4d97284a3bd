#pragma once

#include "platform/widgets/TDataGridOptions.h"

// How titles are drawn.
struct TDBGridTitleParams
{
    TSortMarkerStyle SortMarkerStyle = smstSolid;
};
