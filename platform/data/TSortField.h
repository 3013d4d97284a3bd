#pragma once

// One key of a local sort: a field of the table by position, ascending or descending.
struct TSortField
{
    int Field = 0;
    bool Descending = false;

    friend bool operator==(const TSortField &, const TSortField &) = default;
};
