#pragma once

#include "platform/data/IMemTable.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TSortField.h"

#include <QList>

#include <memory>
#include <vector>

// The memory table: a data set that offers IMemTable (extra record filters, record objects)
// and local sorting.
class TMemTable : public TDataSet, public IMemTable
{
public:
    TMemTable();
    ~TMemTable() override;

    IMemTable *MemTableInterface() override { return this; }

    // IMemTable
    TMemTableFilterItem *AddExtraFilter(const QString &FilterText,
                                        const TFilterRecordEvent &Handler, bool Active) override;
    void RefreshExtraFilter(TMemTableFilterItem *Item, const QString &FilterText,
                            const TFilterRecordEvent &Handler) override;
    void RemoveExtraFilter(TMemTableFilterItem *Item) override;
    const TMemRecord *Rec() const override;
    void GotoRec(const TMemRecord *Rec) override;

    int ExtraFilterCount() const { return static_cast<int>(FExtraFilters.size()); }
    TMemTableFilterItem *ExtraFilter(int Index) const { return FExtraFilters.at(static_cast<size_t>(Index)).get(); }

    // Local sorting: reorders the records by the keys, first key first. Numbers sort as numbers,
    // Booleans false before true, text without regard to letter case; null before any value.
    // Records equal on every key keep their order. Posts a pending edit first; the current
    // record stays current. One wholesale change.
    void Sort(const QList<TSortField> &Keys);
    // "FileSize DESC; FileName" (ASC/DESC after a name, case-insensitive; ASC is the default).
    // Raises EDatabaseError for an unknown field.
    void SortByFields(const QString &SortOrder);
    // The keys of the last sort (empty when none). Inserted records go where the cursor puts
    // them; they are not placed by the sort order.
    const QList<TSortField> &SortKeys() const { return FSortKeys; }

    // The order Sort uses for two stored values of one field type: <0, 0 or >0.
    static int CompareValues(TFieldType DataType, const QVariant &A, const QVariant &B);

protected:
    bool HasExtraFilters() const override;
    bool AcceptExtra() override;

private:
    std::vector<std::unique_ptr<TMemTableFilterItem>>::iterator FindItem(const TMemTableFilterItem *Item);

    std::vector<std::unique_ptr<TMemTableFilterItem>> FExtraFilters;
    QList<TSortField> FSortKeys;
};
