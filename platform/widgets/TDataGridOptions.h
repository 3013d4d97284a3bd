#pragma once

#include <QFlags>

// The switches of a data grid. Each flag says in one line what it changes.

enum TDBGridOption {
    dgEditing = 0x0001,             // accepted for completeness; the grid has no cell text editor
    dgTitles = 0x0002,              // a title row above the data rows
    dgIndicator = 0x0004,           // an indicator column left of the data rows
    dgColumnResize = 0x0008,        // the user can resize columns by dragging title borders
    dgColLines = 0x0010,            // lines between columns
    dgRowLines = 0x0020,            // lines between rows
    dgTabs = 0x0040,                // Tab and Shift+Tab move between columns
    dgRowSelect = 0x0080,           // whole rows are highlighted, never a single cell
    dgAlwaysShowSelection = 0x0100, // the current row and selection stay visible without focus
    dgConfirmDelete = 0x0200,       // Ctrl+Delete asks before deleting the current record
    dgCancelOnExit = 0x0400,        // leaving the grid cancels an insert that holds no value yet
    dgMultiSelect = 0x0800,         // several rows can be selected (SelectedRows)
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptions)

enum TDBGridOptionExt {
    dghFixed3D = 0x0001,            // titles and indicator drawn raised (unless Flat)
    dghHighlightFocus = 0x0002,     // the current row takes the highlight colour while focused
    dghClearSelection = 0x0004,     // a plain click or move leaves only the current row selected
    dghAutoSortMarking = 0x0008,    // a title click marks its column for sorting
    dghMultiSortMarking = 0x0010,   // Ctrl+title click adds further columns to the sort marks
    dghDialogFind = 0x0020,         // Ctrl+F asks for a text and finds it
    dghColumnResize = 0x0040,       // the user can resize columns (like dgColumnResize)
    dghColumnMove = 0x0080,         // the user can move columns by dragging their titles
    dghExtendVertLines = 0x0100,    // column lines run on below the last row
};
Q_DECLARE_FLAGS(TDBGridOptionsExt, TDBGridOptionExt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridOptionsExt)

// What the user may do to the records through the grid.
enum TDBGridAllowedOperation {
    alopInsert = 0x01, // Insert key: a new record before the current one
    alopUpdate = 0x02, // change values (check boxes)
    alopDelete = 0x04, // Ctrl+Delete
    alopAppend = 0x08, // a new record at the end
};
Q_DECLARE_FLAGS(TDBGridAllowedOperations, TDBGridAllowedOperation)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridAllowedOperations)

// Clipboard and selection commands the grid carries out from its keys.
enum TDBGridEditAction {
    geaCut = 0x01,       // not offered: the grid does not edit cell text
    geaCopy = 0x02,      // Ctrl+C / Ctrl+Insert: the selected rows' text to the clipboard
    geaPaste = 0x04,     // not offered: the grid does not edit cell text
    geaDelete = 0x08,    // not offered: deleting goes through AllowedOperations
    geaSelectAll = 0x10, // Ctrl+A: every row selected
};
Q_DECLARE_FLAGS(TDBGridEditActions, TDBGridEditAction)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridEditActions)

enum TDBGridIndicatorOption {
    gioShowRowIndicator = 0x01, // a marker at the current row (a star while inserting)
    gioShowRecNo = 0x02,        // the record number in every indicator cell
};
Q_DECLARE_FLAGS(TDBGridIndicatorOptions, TDBGridIndicatorOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDBGridIndicatorOptions)

// The shape of the sort marker in a marked title.
enum TSortMarkerStyle {
    smstSolid, // a filled triangle
    smstFrame, // an outlined triangle
};

// A column's sort mark.
enum TSortMarker {
    smNone,
    smAscending,  // smallest first; the marker points up
    smDescending, // largest first; the marker points down
};
