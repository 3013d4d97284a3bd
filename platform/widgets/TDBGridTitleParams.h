#pragma once

#include "TDataGridOptions.h"

// How titles are drawn.
struct TDBGridTitleParams
{
    TSortMarkerStyle SortMarkerStyle = smstSolid;
};
