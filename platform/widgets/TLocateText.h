#pragma once

#include <QFlags>

// Arguments of TDataGrid::LocateText.

enum TLocateTextDirection {
    ltdDown, // from the current cell towards the end
    ltdUp,   // from the current cell towards the start
    ltdAll,  // every record from the first
};

enum TLocateTextMatching {
    ltmWhole,     // the cell text equals the text
    ltmFromBegin, // the cell text starts with the text
    ltmAnyPart,   // the text occurs anywhere in the cell text
};

// The grid shows flat lists; both values search every record.
enum TLocateTextTreeFindRange {
    lttInAllNodes,
    lttInExpandedNodes,
};

enum TLocateTextOption {
    ltoCaseInsensitive = 0x01,     // letter case does not matter (upper-cased code unit by code unit)
    ltoAllFields = 0x02,           // every visible column, not only FieldName or the current one
    ltoMatchFormat = 0x04,         // compare the text the cell shows (DisplayFormat, OnGetCellParams)
                                   // instead of the edit text
    ltoIgnoteCurrentPos = 0x08,    // start after the current cell instead of at it
    ltoInsideSelection = 0x10,     // keep to the selected rows, rectangle or columns
    ltoRestartAfterLastHit = 0x20, // past the last (first) record go on from the other end
    ltoStopOnEscape = 0x40,        // Esc stops a long search
};
Q_DECLARE_FLAGS(TLocateTextOptions, TLocateTextOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TLocateTextOptions)
