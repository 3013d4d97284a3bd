#pragma once

#include "platform/widgets/TNavButton.h"

// The four buttons of the search strip, in their order from the left.
enum TDBGridNavigatorFindBtn : quint8 {
    gnfbCancelSearchFilter, // applies the box text as a filter, or cancels the filter
    gnfbFindNext,
    gnfbFindPrev,
    gnfbOptions,            // never shown
};

// A navigator button that knows which find button it is.
class TNavFindButton : public TNavButton
{
    Q_OBJECT

public:
    using TNavButton::TNavButton;

    TDBGridNavigatorFindBtn FIndex = gnfbCancelSearchFilter;
};
