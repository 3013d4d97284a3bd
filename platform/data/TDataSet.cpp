#include "platform/data/TDataSet.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <new>

namespace {

// Record ids are unique over the whole process so that a bookmark of one table never matches a
// record of another, and never a later record of the same table.
quint64 NextRecordId()
{
    static std::atomic<quint64> Counter{0};
    return ++Counter;
}

// Order keys lie strictly between 0 and OrderKeyEnd; half the range keeps every midpoint
// computation clear of overflow.
constexpr quint64 OrderKeyEnd = quint64(1) << 63;
// The room left after a record added at either end: some four thousand million appends or inserts
// at the first row go by before the keys need spreading.
constexpr quint64 OrderKeyStep = quint64(1) << 32;
// A spread gives each key at least this much room, so that many more inserts at one place fit
// in before the next spread there.
constexpr quint64 OrderKeyMinSpacing = quint64(1) << 16;

const QVariant &NullValue()
{
    static const QVariant Null;
    return Null;
}

// Sets a pointer for the length of a scope and puts the old value back, whatever happens.
class TScopedRecord
{
public:
    TScopedRecord(const TMemRecord *&Slot, const TMemRecord *Value)
        : FSlot(Slot), FOld(Slot)
    {
        FSlot = Value;
    }
    ~TScopedRecord() { FSlot = FOld; }
    TScopedRecord(const TScopedRecord &) = delete;
    TScopedRecord &operator=(const TScopedRecord &) = delete;

private:
    const TMemRecord *&FSlot;
    const TMemRecord *FOld;
};

} // namespace

TDataSet::TDataSet() = default;

TDataSet::~TDataSet()
{
    BeginDestroy();
    FreeAllRecords(false);
}

void TDataSet::BeginDestroy()
{
    if (FDestroying)
        return;
    FDestroying = true;
    while (!FDataSources.empty())
        FDataSources.back()->SetDataSet(nullptr);
}

// ---- Messages and checks

void TDataSet::Error(const QString &Message) const
{
    throw EDatabaseError(FName.isEmpty() ? Message : FName + QStringLiteral(": ") + Message);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckNotFiltering() const
{
    // A record filter reads the record it is given; changing the data set underneath the view
    // that is being built would leave that view inconsistent.
    if (FFilterRecord)
        Error(QStringLiteral("Cannot change the dataset while a record filter runs"));
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    CheckNotFiltering();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        Post();
}

// ---- Structure

TField *TDataSet::AddField(const QString &FieldName, TFieldType DataType, int Size)
{
    if (Active())
        Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (FieldName.trimmed().isEmpty() || FieldName.contains(QLatin1Char(';')))
        Error(QStringLiteral("Invalid field name '%1'").arg(FieldName));
    if (FindField(FieldName))
        Error(QStringLiteral("Duplicate field name '%1'").arg(FieldName));
    if (DataType == TFieldType::ftString && Size <= 0)
        Error(QStringLiteral("Field '%1' needs a size").arg(FieldName));
    if (DataType != TFieldType::ftString)
        Size = 0;
    FFields.push_back(std::unique_ptr<TField>(
        new TField(this, FieldName, DataType, Size, static_cast<int>(FFields.size()))));
    DataEvent(TDataEvent::deLayoutChange);
    return FFields.back().get();
}

void TDataSet::ClearFields()
{
    if (Active())
        Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    FFields.clear();
    DataEvent(TDataEvent::deLayoutChange);
}

TField *TDataSet::Fields(int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        Error(QStringLiteral("Field index %1 out of range").arg(Index));
    return FFields[static_cast<size_t>(Index)].get();
}

TField *TDataSet::FindField(const QString &FieldName) const
{
    const QString Name = FieldName.trimmed();
    for (const auto &F : FFields) {
        if (F->FieldName().compare(Name, Qt::CaseInsensitive) == 0)
            return F.get();
    }
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &FieldName) const
{
    TField *F = FindField(FieldName);
    if (!F)
        Error(QStringLiteral("Field '%1' not found").arg(FieldName));
    return F;
}

std::vector<TField *> TDataSet::FieldList(const QString &FieldNames) const
{
    std::vector<TField *> List;
    for (const QString &Name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!Name.trimmed().isEmpty())
            List.push_back(FieldByName(Name));
    }
    if (List.empty())
        Error(QStringLiteral("Field '%1' not found").arg(FieldNames));
    return List;
}

// ---- Open and close

void TDataSet::Open()
{
    if (Active())
        return;
    FState = TDataSetState::dsBrowse;
    FCurrent = -1;
    FBof = FEof = true;
    SetView({}, (FFiltered && FOnFilterRecord.IsAssigned()) || HasExtraFilters());
    DataEvent(TDataEvent::deActiveChange);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    CheckNotFiltering();
    FBuffer.clear();
    FreeAllRecords(false);
    FState = TDataSetState::dsInactive;
    FCurrent = -1;
    FBof = FEof = true;
    DataEvent(TDataEvent::deActiveChange);
}

void TDataSet::SetActive(bool Value)
{
    if (Value)
        Open();
    else
        Close();
}

void TDataSet::SetState(TDataSetState State)
{
    if (State == FState)
        return;
    FState = State;
    DataEvent(TDataEvent::deUpdateState);
}

// ---- The view

TMemRecord *TDataSet::ViewAt(int Index) const
{
    return FSeparateView ? FView[static_cast<size_t>(Index)] : FRecords[static_cast<size_t>(Index)];
}

int TDataSet::RecordCount() const
{
    return static_cast<int>(FSeparateView ? FView.size() : FRecords.size());
}

bool TDataSet::Accept(TMemRecord *Rec)
{
    TScopedRecord Judged(FFilterRecord, Rec);
    if (FFiltered && FOnFilterRecord.IsAssigned()) {
        bool Ok = true;
        FOnFilterRecord(*this, Ok);
        if (!Ok)
            return false;
    }
    return !HasExtraFilters() || AcceptExtra();
}

void TDataSet::SetView(std::vector<TMemRecord *> View, bool Separate)
{
    FIndexBase = 0;
    FHiddenInsert = nullptr;
    if (!Separate) {
        FView.clear();
        FView.shrink_to_fit();
        qint64 I = 0;
        for (TMemRecord *R : FRecords) {
            R->FInView = true;
            R->FIndexHint = I++;
        }
    } else {
        for (TMemRecord *R : FRecords)
            R->FInView = false;
        FView = std::move(View);
        qint64 I = 0;
        for (TMemRecord *R : FView) {
            R->FInView = true;
            R->FIndexHint = I++;
        }
    }
    FSeparateView = Separate;
}

void TDataSet::RefreshView()
{
    if (!Active() || FDestroying)
        return;
    CheckBrowseMode();
    const TMemRecord *Current = CurrentRecord();
    const bool Filtering = (FFiltered && FOnFilterRecord.IsAssigned()) || HasExtraFilters();
    std::vector<TMemRecord *> View;
    if (Filtering) {
        // Built aside: when a filter raises, the old view stays as it was.
        View.reserve(FRecords.size());
        for (TMemRecord *R : FRecords) {
            if (Accept(R))
                View.push_back(R);
        }
    }
    SetView(std::move(View), Filtering);
    const int Index = IndexOfRecord(Current);
    if (Index >= 0) {
        FCurrent = Index;
        FBof = FEof = false;
    } else {
        FCurrent = RecordCount() > 0 ? 0 : -1;
        FBof = true;
        FEof = RecordCount() == 0;
    }
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SortStorage(const std::function<bool(const TMemRecord *, const TMemRecord *)> &Less)
{
    CheckBrowseMode();
    const TMemRecord *Current = CurrentRecord();
    // Sorting a vector is faster than sorting the deque in place.
    std::vector<TMemRecord *> Sorted(FRecords.begin(), FRecords.end());
    std::stable_sort(Sorted.begin(), Sorted.end(), Less);
    std::copy(Sorted.begin(), Sorted.end(), FRecords.begin());
    RenumberOrderKeys();
    if (FSeparateView) {
        // The view keeps the same records; no filter is asked again.
        std::vector<TMemRecord *> View;
        View.reserve(FView.size());
        for (TMemRecord *R : Sorted) {
            if (R->FInView)
                View.push_back(R);
        }
        SetView(std::move(View), true);
    } else {
        SetView({}, false);
    }
    FCurrent = IndexOfRecord(Current);
    FBof = FEof = FCurrent < 0;
    DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::FreeAllRecords(bool KeepMemory)
{
    FRecordsFreed += FRecords.size();
    // The pool gives its blocks back whole: only the values need their destructors.
    for (TMemRecord *R : FRecords)
        R->~TMemRecord();
    if (KeepMemory)
        FPool.Recycle();
    else
        FPool.Clear();
    FRecords.clear();
    FRecords.shrink_to_fit();
    FView.clear();
    FView.shrink_to_fit();
    FIndexBase = 0;
    FHiddenInsert = nullptr;
}

TMemRecord *TDataSet::NewRecord()
{
    if (!FPool.HasBlocks())
        FPool.SetSlotSize(TMemRecord::SlotSize(FBuffer.size()));
    if (TMemRecord::SlotSize(FBuffer.size()) > FPool.SlotSize())
        Error(QStringLiteral("Record of %1 values does not fit the table's records").arg(FBuffer.size()));
    void *Slot = FPool.Allocate();
    auto *Rec = new (Slot) TMemRecord(NextRecordId(), FBuffer.data(), static_cast<int>(FBuffer.size()));
    FBuffer.clear();
    return Rec;
}

void TDataSet::FreeRecord(TMemRecord *Rec)
{
    Rec->~TMemRecord();
    FPool.Release(Rec);
}

bool TDataSet::IsStored(const TMemRecord *Rec) const
{
    // A slot in use holds a constructed record, so its flag may be read.
    return FPool.InUse(Rec) && Rec->FStored;
}

// ---- Cursor

void TDataSet::Scrolled(int OldCurrent)
{
    FHiddenInsert = nullptr;
    if (FCurrent != OldCurrent)
        DataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    const int Old = FCurrent;
    FCurrent = RecordCount() > 0 ? 0 : -1;
    FBof = true;
    FEof = RecordCount() == 0;
    Scrolled(Old);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    const int Old = FCurrent;
    FCurrent = RecordCount() - 1;
    FEof = true;
    FBof = RecordCount() == 0;
    Scrolled(Old);
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    const int Old = FCurrent;
    const int Count = RecordCount();
    if (Count == 0) {
        FBof = FEof = true;
        return 0;
    }
    if (Distance > 0) {
        const qint64 Target = static_cast<qint64>(FCurrent) + Distance;
        FEof = Target > Count - 1;
        FCurrent = FEof ? Count - 1 : static_cast<int>(Target);
        FBof = false;
    } else if (Distance < 0) {
        const qint64 Target = static_cast<qint64>(FCurrent) + Distance;
        FBof = Target < 0;
        FCurrent = FBof ? 0 : static_cast<int>(Target);
        FEof = false;
    }
    Scrolled(Old);
    return FCurrent - Old;
}

void TDataSet::SetCurrentIndex(int Index)
{
    CheckBrowseMode();
    const int Old = FCurrent;
    const int Count = RecordCount();
    if (Count == 0) {
        FCurrent = -1;
        FBof = FEof = true;
    } else {
        FCurrent = std::clamp(Index, 0, Count - 1);
        FBof = FEof = false;
    }
    Scrolled(Old);
}

void TDataSet::SetRecNo(int Value)
{
    SetCurrentIndex(Value - 1);
}

// ---- Editing

void TDataSet::Insert()
{
    CheckBrowseMode();
    FBuffer.assign(FFields.size(), QVariant());
    FInsertAppends = false;
    SetState(TDataSetState::dsInsert);
}

void TDataSet::Append()
{
    CheckBrowseMode();
    FBuffer.assign(FFields.size(), QVariant());
    FInsertAppends = true;
    SetState(TDataSetState::dsInsert);
}

void TDataSet::Edit()
{
    CheckActive();
    CheckNotFiltering();
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return;
    if (FCurrent < 0) {
        // Nothing to edit: like the usual data sets, start a new record instead.
        Insert();
        return;
    }
    const TMemRecord *Rec = ViewAt(FCurrent);
    FBuffer.assign(Rec->Values(), Rec->Values() + Rec->ValueCount());
    SetState(TDataSetState::dsEdit);
}

void TDataSet::Post()
{
    CheckActive();
    CheckNotFiltering();
    const bool Filtering = FSeparateView;
    if (FState == TDataSetState::dsEdit) {
        FHiddenInsert = nullptr;
        TMemRecord *Rec = ViewAt(FCurrent);
        QVariant *Stored = Rec->Values();
        for (int I = 0; I < Rec->ValueCount(); ++I)
            Stored[I].swap(FBuffer[static_cast<size_t>(I)]);
        FBuffer.clear();
        ++Rec->FVersion;
        Rec->Cache.reset();
        FState = TDataSetState::dsBrowse;
        DataEvent(TDataEvent::deUpdateState);
        // The changed record is judged again; one that no longer passes leaves the view.
        if (Filtering && !Accept(Rec)) {
            const int Old = FCurrent;
            RemoveFromView(FCurrent, Rec);
            DataEvent(TDataEvent::deRowRemoved, Old);
            DataEvent(TDataEvent::deDataSetScroll);
        } else {
            DataEvent(TDataEvent::deRecordChange, 0);
        }
        return;
    }
    if (FState != TDataSetState::dsInsert)
        Error(QStringLiteral("Dataset not in edit or insert mode"));

    TMemRecord *Rec = NewRecord();
    bool Accepted = true;
    try {
        Accepted = !Filtering || Accept(Rec);
    } catch (...) {
        // The insert stays pending, with its values, as if Post had not been called.
        FBuffer.assign(std::make_move_iterator(Rec->Values()), std::make_move_iterator(Rec->Values() + Rec->ValueCount()));
        FreeRecord(Rec);
        throw;
    }
    // A new record goes before the current one; after an insert that the filters hid, before
    // that hidden record, so that rows inserted one after the other keep the same order whether
    // or not a filter hides some of them.
    const TMemRecord *Before = nullptr;
    if (!FInsertAppends)
        Before = FHiddenInsert ? FHiddenInsert : (FCurrent >= 0 ? ViewAt(FCurrent) : nullptr);
    const bool AtEnd = Before == nullptr;
    int StorageIndex;
    if (AtEnd)
        StorageIndex = static_cast<int>(FRecords.size());
    else if (!Filtering)
        StorageIndex = FCurrent;
    else
        StorageIndex = StorageIndexOf(Before);
    try {
        FRecords.insert(FRecords.begin() + StorageIndex, Rec);
    } catch (...) {
        FBuffer.assign(std::make_move_iterator(Rec->Values()), std::make_move_iterator(Rec->Values() + Rec->ValueCount()));
        FreeRecord(Rec);
        throw;
    }
    Rec->FStored = true;
    ++FRecordsAdded;
    PlaceOrderKey(StorageIndex);
    FState = TDataSetState::dsBrowse;
    // Only an insert at the cursor leads the next one; a hidden append stays at the end.
    FHiddenInsert = Accepted || FInsertAppends ? nullptr : Rec;
    if (Accepted) {
        const int ViewIndex = !Filtering ? StorageIndex
                                         : (FInsertAppends || FCurrent < 0 ? static_cast<int>(FView.size()) : FCurrent);
        InsertIntoView(Rec, StorageIndex, ViewIndex);
        FCurrent = ViewIndex;
        FBof = FEof = false;
        DataEvent(TDataEvent::deRowInserted, ViewIndex);
        DataEvent(TDataEvent::deUpdateState);
        DataEvent(TDataEvent::deDataSetScroll);
    } else {
        DataEvent(TDataEvent::deUpdateState);
    }
}

void TDataSet::InsertIntoView(TMemRecord *Rec, int StorageIndex, int ViewIndex)
{
    Q_UNUSED(StorageIndex);
    if (FSeparateView)
        FView.insert(FView.begin() + ViewIndex, Rec);
    // Every record after the new one moved down by one; when the new one went first that is all
    // of them, which one step of the base accounts for (see IndexOfRecord).
    if (ViewIndex == 0)
        --FIndexBase;
    Rec->FInView = true;
    Rec->FIndexHint = ViewIndex + FIndexBase;
}

void TDataSet::RemoveFromView(int ViewIndex, TMemRecord *Rec)
{
    if (FSeparateView)
        FView.erase(FView.begin() + ViewIndex);
    Rec->FInView = false;
    if (ViewIndex == 0)
        ++FIndexBase;
    const int Count = RecordCount();
    if (Count == 0) {
        FCurrent = -1;
        FBof = FEof = true;
    } else if (ViewIndex >= Count) {
        FCurrent = Count - 1;
        FEof = true;
        FBof = false;
    } else {
        FCurrent = ViewIndex;
        FBof = FEof = false;
    }
}

void TDataSet::Cancel()
{
    CheckNotFiltering();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    const bool WasEdit = FState == TDataSetState::dsEdit;
    FBuffer.clear();
    SetState(TDataSetState::dsBrowse);
    if (WasEdit)
        DataEvent(TDataEvent::deRecordChange, 0);
}

void TDataSet::Delete()
{
    CheckActive();
    CheckNotFiltering();
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (FCurrent < 0)
        Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const bool WasEditing = FState == TDataSetState::dsEdit;
    FBuffer.clear();
    FState = TDataSetState::dsBrowse;

    FHiddenInsert = nullptr;
    const int Index = FCurrent;
    TMemRecord *Rec = ViewAt(Index);
    FRecords.erase(FRecords.begin() + (FSeparateView ? StorageIndexOf(Rec) : Index));
    RemoveFromView(Index, Rec);
    FreeRecord(Rec);
    ++FRecordsFreed;

    DataEvent(TDataEvent::deRowRemoved, Index);
    if (WasEditing)
        DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetScroll);
}

void TDataSet::InsertRecord(const QVariantList &Values)
{
    AddRecord(Values, false);
}

void TDataSet::AppendRecord(const QVariantList &Values)
{
    AddRecord(Values, true);
}

void TDataSet::AddRecord(const QVariantList &Values, bool AtEnd)
{
    if (Values.size() > FieldCount())
        Error(QStringLiteral("Too many values: %1 for %2 fields").arg(Values.size()).arg(FieldCount()));
    if (AtEnd)
        Append();
    else
        Insert();
    // A half-filled insert must not stay pending: the next move would post it.
    try {
        for (int I = 0; I < Values.size(); ++I)
            FFields[static_cast<size_t>(I)]->SetValue(Values[I]);
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

void TDataSet::EmptyTable()
{
    CheckActive();
    CheckNotFiltering();
    FBuffer.clear();
    const bool StateChanged = FState != TDataSetState::dsBrowse;
    FState = TDataSetState::dsBrowse;
    FreeAllRecords(true);
    FCurrent = -1;
    FBof = FEof = true;
    if (StateChanged)
        DataEvent(TDataEvent::deUpdateState);
    DataEvent(TDataEvent::deDataSetChange);
}

qsizetype TDataSet::DeleteRecords(const std::function<bool(const TMemRecord &)> &Match)
{
    CheckActive();
    CheckNotFiltering();
    if (FState != TDataSetState::dsBrowse)
        Error(QStringLiteral("Dataset not in browse mode"));
    std::vector<char> Doomed(FRecords.size());
    qsizetype Deleted = 0;
    auto D = Doomed.begin();
    for (const TMemRecord *R : FRecords) {
        *D = Match(*R) ? 1 : 0;
        Deleted += *D++;
    }
    const int Old = FCurrent;
    if (Deleted > 0) {
        FHiddenInsert = nullptr;
        // The lists are compacted by looking at pointers and marks only: a pass that reads or
        // writes every record costs a cache miss per row. So the index hints stay as they are:
        // the rows before the first deleted one keep right ones, and IndexOfRecord checks a hint
        // before it uses it and mends a wrong one.
        if (FSeparateView) {
            // The view is a subsequence of the storage in the same order.
            auto Out = FView.begin();
            auto In = FView.begin();
            D = Doomed.begin();
            for (auto S = FRecords.begin(); S != FRecords.end() && In != FView.end(); ++S, ++D) {
                if (*S != *In)
                    continue;
                if (!*D)
                    *Out++ = *In;
                ++In;
            }
            FView.erase(Out, FView.end());
        }
        auto Out = FRecords.begin();
        D = Doomed.begin();
        for (auto S = FRecords.begin(); S != FRecords.end(); ++S, ++D) {
            if (*D)
                FreeRecord(*S);
            else
                *Out++ = *S;
        }
        FRecords.erase(Out, FRecords.end());
        FRecordsFreed += static_cast<quint64>(Deleted);
    }
    // Where the walk leaves the cursor: on the last row, past the end.
    const int Count = RecordCount();
    FCurrent = Count - 1;
    FEof = true;
    FBof = Count == 0;
    if (Deleted > 0)
        DataEvent(TDataEvent::deDataSetChange);
    else
        Scrolled(Old);
    return Deleted;
}

// ---- Field values

const QVariant &TDataSet::ActiveValue(int Index) const
{
    if (FFilterRecord)
        return FFilterRecord->Value(Index);
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return FBuffer[static_cast<size_t>(Index)];
    if (FCurrent >= 0)
        return ViewAt(FCurrent)->Value(Index);
    return NullValue();
}

void TDataSet::SetActiveValue(TField *Field, const QVariant &Stored)
{
    CheckNotFiltering();
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    FBuffer[static_cast<size_t>(Field->Index())] = Stored;
    DataEvent(TDataEvent::deRecordChange, reinterpret_cast<qintptr>(Field));
}

QVariant TDataSet::FieldValues(const QString &FieldNames) const
{
    const std::vector<TField *> List = FieldList(FieldNames);
    if (List.size() == 1)
        return List.front()->Value();
    QVariantList Values;
    for (TField *F : List)
        Values.append(F->Value());
    return Values;
}

void TDataSet::SetFieldValues(const QString &FieldNames, const QVariant &Values)
{
    const std::vector<TField *> List = FieldList(FieldNames);
    const QVariantList Given = List.size() == 1 ? QVariantList{Values} : Values.toList();
    if (Given.size() != static_cast<qsizetype>(List.size()))
        Error(QStringLiteral("%1 values given for %2 fields").arg(Given.size()).arg(List.size()));
    // Convert every value before storing any, so that a bad one changes nothing.
    std::vector<QVariant> Stored;
    for (size_t I = 0; I < List.size(); ++I)
        Stored.push_back(List[I]->Convert(Given[static_cast<qsizetype>(I)]));
    for (size_t I = 0; I < List.size(); ++I)
        SetActiveValue(List[I], Stored[I]);
}

QVariant TDataSet::Lookup(const QString &KeyFields, const QVariant &KeyValues,
                          const QString &ResultFields) const
{
    CheckActive();
    const std::vector<TField *> Keys = FieldList(KeyFields);
    const std::vector<TField *> Results = FieldList(ResultFields);
    QVariantList Given;
    if (Keys.size() == 1 && KeyValues.typeId() != QMetaType::QVariantList)
        Given.append(KeyValues);
    else
        Given = KeyValues.toList();
    if (Given.size() != static_cast<qsizetype>(Keys.size()))
        Error(QStringLiteral("%1 key values given for %2 key fields").arg(Given.size()).arg(Keys.size()));
    std::vector<QVariant> Wanted;
    for (size_t I = 0; I < Keys.size(); ++I) {
        try {
            Wanted.push_back(Keys[I]->Convert(Given[static_cast<qsizetype>(I)]));
        } catch (const EConvertError &) {
            return {}; // a key no field value can equal
        }
    }
    const int Count = RecordCount();
    for (int R = 0; R < Count; ++R) {
        const TMemRecord *Rec = ViewAt(R);
        bool Match = true;
        for (size_t I = 0; I < Keys.size() && Match; ++I)
            Match = RecordValue(Rec, Keys[I]->Index()) == Wanted[I];
        if (!Match)
            continue;
        if (Results.size() == 1)
            return RecordValue(Rec, Results.front()->Index());
        QVariantList Values;
        for (TField *F : Results)
            Values.append(RecordValue(Rec, F->Index()));
        return Values;
    }
    return {};
}

// ---- Records without the cursor

const TMemRecord *TDataSet::RecordAt(int ViewIndex) const
{
    if (ViewIndex < 0 || ViewIndex >= RecordCount())
        return nullptr;
    return ViewAt(ViewIndex);
}

int TDataSet::IndexOfRecord(const TMemRecord *Rec) const
{
    if (!Rec || !IsStored(Rec) || !Rec->FInView)
        return -1;
    // The hint stays right through inserts and deletes at the first row (the index base counts
    // them) and after the record; it is checked, never trusted.
    const qint64 Count = RecordCount();
    const qint64 Guess = Rec->FIndexHint - FIndexBase;
    if (Guess >= 0 && Guess < Count && ViewAt(static_cast<int>(Guess)) == Rec)
        return static_cast<int>(Guess);
    // Something before the record moved it: the view keeps the storage order, and so the order
    // keys find it.
    int Index;
    if (FSeparateView) {
        const auto It = std::lower_bound(FView.begin(), FView.end(), Rec->FOrderKey, OrderKeyBefore);
        Index = It != FView.end() && *It == Rec ? static_cast<int>(It - FView.begin()) : -1;
    } else {
        Index = StorageIndexOf(Rec);
    }
    Q_ASSERT(Index >= 0);
    if (Index >= 0)
        Rec->FIndexHint = Index + FIndexBase;
    return Index;
}

bool TDataSet::OrderKeyBefore(const TMemRecord *Rec, quint64 Key)
{
    return Rec->FOrderKey < Key;
}

int TDataSet::StorageIndexOf(const TMemRecord *Rec) const
{
    const auto It = std::lower_bound(FRecords.begin(), FRecords.end(), Rec->FOrderKey, OrderKeyBefore);
    return It != FRecords.end() && *It == Rec ? static_cast<int>(It - FRecords.begin()) : -1;
}

void TDataSet::PlaceOrderKey(int StorageIndex)
{
    const size_t Index = static_cast<size_t>(StorageIndex);
    const bool HasPrior = Index > 0;
    const bool HasNext = Index + 1 < FRecords.size();
    const quint64 Low = HasPrior ? FRecords[Index - 1]->FOrderKey : 0;
    const quint64 High = HasNext ? FRecords[Index + 1]->FOrderKey : OrderKeyEnd;
    const quint64 Room = High - Low;
    if (Room < 2) {
        SpreadOrderKeys(StorageIndex);
        return;
    }
    quint64 Key;
    if (!HasPrior && !HasNext)
        Key = OrderKeyEnd / 2;
    else if (!HasNext)
        Key = Low + std::min(OrderKeyStep, Room / 2); // appends keep room for many more
    else if (!HasPrior)
        Key = High - std::min(OrderKeyStep, Room / 2); // so do inserts at the first row
    else
        Key = Low + Room / 2;
    FRecords[Index]->FOrderKey = Key;
}

void TDataSet::SpreadOrderKeys(int StorageIndex)
{
    // The smallest window around the record, doubling, whose neighbours leave each key of the
    // window enough room once spread evenly; the whole storage always does.
    const qint64 Count = static_cast<qint64>(FRecords.size());
    for (qint64 Width = 2;; Width *= 2) {
        const qint64 Hi = std::min(Count - 1, StorageIndex + Width / 2);
        const qint64 Lo = std::max<qint64>(0, Hi - Width + 1);
        const bool Whole = Lo == 0 && Hi == Count - 1;
        const quint64 Low = Lo > 0 ? FRecords[static_cast<size_t>(Lo - 1)]->FOrderKey : 0;
        const quint64 High = Hi + 1 < Count ? FRecords[static_cast<size_t>(Hi + 1)]->FOrderKey : OrderKeyEnd;
        const quint64 Spacing = (High - Low) / static_cast<quint64>(Hi - Lo + 2);
        if (Spacing < OrderKeyMinSpacing && !Whole)
            continue;
        quint64 Key = Low;
        for (qint64 I = Lo; I <= Hi; ++I) {
            Key += Spacing;
            FRecords[static_cast<size_t>(I)]->FOrderKey = Key;
        }
        return;
    }
}

void TDataSet::RenumberOrderKeys()
{
    const quint64 Spacing = OrderKeyEnd / (static_cast<quint64>(FRecords.size()) + 1);
    quint64 Key = 0;
    for (TMemRecord *R : FRecords) {
        Key += Spacing;
        R->FOrderKey = Key;
    }
}

const TMemRecord *TDataSet::CurrentRecord() const
{
    if (FFilterRecord)
        return FFilterRecord;
    if (FState == TDataSetState::dsInsert || FCurrent < 0)
        return nullptr;
    return ViewAt(FCurrent);
}

const QVariant &TDataSet::RecordValue(const TMemRecord *Rec, int Index) const
{
    if (Index < 0 || Index >= FieldCount())
        Error(QStringLiteral("Field index %1 out of range").arg(Index));
    if (FState == TDataSetState::dsEdit && FCurrent >= 0 && Rec == ViewAt(FCurrent))
        return FBuffer[static_cast<size_t>(Index)];
    return Rec->Value(Index);
}

bool TDataSet::GotoRecord(const TMemRecord *Rec)
{
    if (!Active() || IndexOfRecord(Rec) < 0)
        return false;
    CheckBrowseMode();
    // Posting may have moved it or taken it out of the view.
    const int Index = IndexOfRecord(Rec);
    if (Index < 0)
        return false;
    const int Old = FCurrent;
    FCurrent = Index;
    FBof = FEof = false;
    Scrolled(Old);
    return true;
}

// ---- Bookmarks

TBookmark TDataSet::BookmarkOf(const TMemRecord *Rec) const
{
    if (!Rec)
        return {};
    return TBookmark{Rec, Rec->Id()};
}

const TMemRecord *TDataSet::RecordOf(const TBookmark &Bookmark) const
{
    if (Bookmark.IsNull() || !IsStored(Bookmark.Rec) || Bookmark.Rec->Id() != Bookmark.Id)
        return nullptr;
    return Bookmark.Rec;
}

TBookmark TDataSet::GetBookmark() const
{
    return BookmarkOf(CurrentRecord());
}

bool TDataSet::BookmarkValid(const TBookmark &Bookmark) const
{
    const TMemRecord *Rec = RecordOf(Bookmark);
    return Rec && Rec->FInView;
}

void TDataSet::GotoBookmark(const TBookmark &Bookmark)
{
    if (!GotoRecord(BookmarkValid(Bookmark) ? Bookmark.Rec : nullptr))
        Error(QStringLiteral("Record not found"));
}

int TDataSet::CompareBookmarks(const TBookmark &A, const TBookmark &B) const
{
    const int IA = IndexOfRecord(RecordOf(A));
    const int IB = IndexOfRecord(RecordOf(B));
    return IA < IB ? -1 : (IA > IB ? 1 : 0);
}

// ---- Controls and notifications

void TDataSet::DisableControls()
{
    if (FDisableCount++ == 0) {
        FDisabledState = FState;
    }
}

void TDataSet::EnableControls()
{
    if (FDisableCount == 0 || --FDisableCount > 0)
        return;
    const bool WasActive = FDisabledState != TDataSetState::dsInactive;
    if (WasActive != Active()) {
        // Links read everything afresh when they become active.
        DataEvent(TDataEvent::deActiveChange);
        return;
    }
    if (FDisabledState != FState)
        DataEvent(TDataEvent::deUpdateState);
    if (Active())
        DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::AddDataSource(TDataSource *Source)
{
    FDataSources.push_back(Source);
}

void TDataSet::RemoveDataSource(TDataSource *Source)
{
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
}

void TDataSet::DataEvent(TDataEvent Event, qintptr Info)
{
    if (FDisableCount > 0)
        return;
    const std::vector<TDataSource *> Sources = FDataSources;
    for (TDataSource *S : Sources) {
        if (std::find(FDataSources.begin(), FDataSources.end(), S) != FDataSources.end())
            S->DataEvent(Event, Info);
    }
}

// ---- Filters

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent &Handler)
{
    CheckNotFiltering();
    TFilterRecordEvent Old = std::move(FOnFilterRecord);
    FOnFilterRecord = Handler;
    if (!FFiltered)
        return;
    try {
        RefreshView();
    } catch (...) {
        FOnFilterRecord = std::move(Old);
        throw;
    }
}

void TDataSet::SetFiltered(bool Value)
{
    CheckNotFiltering();
    if (Value == FFiltered)
        return;
    FFiltered = Value;
    try {
        RefreshView();
    } catch (...) {
        FFiltered = !Value;
        throw;
    }
}
