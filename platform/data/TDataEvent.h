#pragma once

// What a data set tells its data sources (and through them the data links) about a change.
enum class TDataEvent {
    deActiveChange,   // opened or closed
    deDataSetChange,  // wholesale: rows may have come, gone or moved; re-read everything
    deRowInserted,    // one row entered the view (info: its view index)
    deRowRemoved,     // one row left the view (info: the view index it had)
    deRecordChange,   // the current record's values changed (info: TField *, or null for all)
    deDataSetScroll,  // the cursor moved
    deUpdateState,    // State changed
    deLayoutChange,   // fields were added or removed
};
