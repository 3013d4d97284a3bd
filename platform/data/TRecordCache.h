#pragma once

// Base of whatever another layer wants to keep per record (for instance the search filter's
// upper-cased column texts). The table owns it through TMemRecord::Cache and drops it
// whenever the record's values change, so a cache never outlives the values it was built from.
class TRecordCache
{
public:
    TRecordCache() = default;
    TRecordCache(const TRecordCache &) = delete;
    TRecordCache &operator=(const TRecordCache &) = delete;
    virtual ~TRecordCache() = default;
};
