#pragma once

#include <QString>

class TDataSet;

// A lookup column shows, for the key fields of its record, a field of a record of another data
// set: LookupDataSet.Lookup(LookupKeyFieldNames, values of KeyFieldNames, LookupDisplayFieldName).
// Field name lists are separated by ";".
struct TColumnLookupParams
{
    TDataSet *LookupDataSet = nullptr;
    QString KeyFieldNames;          // fields of the grid's data set
    QString LookupKeyFieldNames;    // the matching fields of LookupDataSet
    QString LookupDisplayFieldName; // the field of LookupDataSet shown

    // Every member is given.
    bool LookupActive() const
    {
        return LookupDataSet && !KeyFieldNames.isEmpty() && !LookupKeyFieldNames.isEmpty()
            && !LookupDisplayFieldName.isEmpty();
    }
};
