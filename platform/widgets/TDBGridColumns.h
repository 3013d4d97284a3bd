#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class TColumn;
class TDataGrid;

// The columns of a data grid, in display order. Owns its columns.
class TDBGridColumns
{
public:
    explicit TDBGridColumns(TDataGrid *Grid);
    TDBGridColumns(const TDBGridColumns &) = delete;
    TDBGridColumns &operator=(const TDBGridColumns &) = delete;
    ~TDBGridColumns();

    TDataGrid *Grid() const { return FGrid; }
    int Count() const { return static_cast<int>(FItems.size()); }
    // Null when out of range.
    TColumn *Items(int Index) const;
    TColumn *operator[](int Index) const { return Items(Index); }

    TColumn *Add();
    TColumn *Add(const QString &FieldName);
    void Delete(int Index);
    void Clear();
    // Moves the column at From to To; the others shift.
    void Move(int From, int To);
    int IndexOf(const TColumn *Column) const;
    // The first column of that field name (case-insensitive); null when none.
    TColumn *FindByFieldName(const QString &FieldName) const;

private:
    TDataGrid *FGrid;
    std::vector<std::unique_ptr<TColumn>> FItems;
};
