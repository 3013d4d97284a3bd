#pragma once

#include "platform/data/TFieldType.h"

#include <QString>
#include <QVariant>

class TDataSet;
class TMemRecord;

// One column of a data set. Reading gives the value of the data set's active record: the record
// being judged while a record filter runs, the edit buffer while editing or inserting, else the
// current record (null when there is none). Writing is allowed only while editing or inserting.
// A value that does not convert raises EConvertError and changes nothing.
class TField
{
public:
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    TDataSet *DataSet() const { return FDataSet; }
    const QString &FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    // Declared size in characters for text fields; 0 for the others.
    int Size() const { return FSize; }
    // Position in the data set's field list, from 0.
    int Index() const { return FIndex; }

    bool IsNull() const;
    QVariant Value() const; // QString, qint64 or bool; a null QVariant when null
    QString AsString() const; // "" when null
    qint64 AsLargeInt() const; // 0 when null
    int AsInteger() const; // AsLargeInt, raising when out of the 32-bit range
    bool AsBoolean() const; // false when null
    // The text a grid shows: like AsString, Booleans as "True"/"False".
    QString DisplayText() const;

    void SetValue(const QVariant &Value); // a null QVariant clears
    void SetAsString(const QString &Value);
    void SetAsLargeInt(qint64 Value);
    void SetAsInteger(int Value) { SetAsLargeInt(Value); }
    void SetAsBoolean(bool Value);
    void Clear();

    // The same for a given record, without moving the cursor (the grid paints with these).
    QVariant ValueOf(const TMemRecord *Rec) const;
    QString DisplayTextOf(const TMemRecord *Rec) const;

    // Converts Value to what this field stores: QString (cut to Size), qint64 or bool, or a
    // null QVariant. Raises EConvertError when it does not convert.
    QVariant Convert(const QVariant &Value) const;
    // Text cut to at most Size characters, counted as code points, never splitting a surrogate pair.
    static QString CutText(const QString &Text, int Size);
    // The display text of a stored value of a field of this type.
    static QString TextOf(TFieldType DataType, const QVariant &Stored);

private:
    friend class TDataSet;
    TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size, int Index);

    TDataSet *FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FIndex;
};
