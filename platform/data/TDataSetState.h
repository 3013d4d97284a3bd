#pragma once

// What a data set is doing: closed, browsing, editing the current record, or inserting a new one.
enum class TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
};
