#pragma once

#include "platform/data/TBookmark.h"
#include "platform/data/TDataEvent.h"
#include "platform/data/TDataSetState.h"
#include "platform/data/TFieldType.h"
#include "platform/data/TFilterRecordEvent.h"
#include "platform/data/TRecordPool.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class IMemTable;
class TDataSource;
class TField;
class TMemRecord;

// An in-memory data set with a cursor. Records live in storage order; the view is the records
// that pass every record filter, in storage order, and is what the cursor, RecordCount, RecNo and
// the grid see. When nothing filters the view is the storage itself.
//
// Cursor rules (the flows depend on them):
// - Insert/InsertRecord put the new record before the current one and make it current, so A, B,
//   C inserted at the first row of X, Y give C, B, A, X, Y. Append/AppendRecord add at the end.
// - Delete leaves the cursor on the record that followed; after the last one it stands on the new
//   last record with Eof true, so "First; while (!Eof) { if (match) Delete(); else Next(); }"
//   visits every record once.
// - Moving while editing or inserting posts first.
// - When the view is rebuilt (a filter changed) the current record stays current if it is still
//   visible; otherwise the cursor goes to the first record.
// - A posted record is judged by the filters again; one that no longer passes leaves the view
//   and the cursor stands on the record that followed it.
//
// Single-threaded: everything runs on the user-interface thread.
//
// This class does not offer IMemTable (MemTableInterface() is null): it is the plain data set.
class TDataSet
{
public:
    TDataSet();
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;
    virtual ~TDataSet();

    // A name for messages ("MemTable1: Field 'X' not found").
    const QString &Name() const { return FName; }
    void SetName(const QString &Name) { FName = Name; }

    // The memory-table interface when this data set offers it; null for a plain data set.
    virtual IMemTable *MemTableInterface() { return nullptr; }

    // ---- Structure (fields can be added or cleared only while closed)
    TField *AddField(const QString &FieldName, TFieldType DataType, int Size = 0);
    void ClearFields();
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField *Fields(int Index) const; // raises EDatabaseError when out of range
    TField *FindField(const QString &FieldName) const; // case-insensitive; null when absent
    TField *FieldByName(const QString &FieldName) const; // raises EDatabaseError when absent

    // ---- Open and close. Closing discards the records; opening starts empty.
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool Value);
    TDataSetState State() const { return FState; }
    // True from the start of destruction: data links and filters look at it before touching it.
    bool IsDestroying() const { return FDestroying; }

    // ---- Cursor over the view
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int Distance); // returns how far it really moved
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const; // records in the view (a record being inserted is not counted)
    int RecNo() const { return FCurrent + 1; } // 1-based; 0 when there is no current record
    void SetRecNo(int Value);
    int CurrentIndex() const { return FCurrent; } // 0-based; -1 when there is no current record
    void SetCurrentIndex(int Index); // clamps into the view

    // ---- Editing
    void Insert(); // a new empty record, to go before the current one
    void Append(); // a new empty record, to go at the end
    void Edit(); // on an empty data set, Insert
    void Post(); // raises EDatabaseError when not editing or inserting
    void Cancel(); // drops the edit buffer; nothing when browsing
    void Delete(); // raises EDatabaseError when there is no record; cancels a pending insert
    // Insert, set the fields in field order (missing values null), post. On any failure the
    // insert is cancelled and the table is as it was.
    void InsertRecord(const QVariantList &Values);
    void AppendRecord(const QVariantList &Values);
    // Removes every record, keeping the fields, filters and open state. One wholesale change.
    void EmptyTable();
    // Deletes every stored record for which Match is true, with the same result as a walk from
    // the first row to the end that deletes each matching row: the other rows keep their order and
    // the cursor ends at the end of the table. Links see one wholesale change. Raises unless the
    // data set is browsing. Returns the number of records deleted.
    // Records that a filter hides are judged too. Match is asked about every record before any
    // goes, so a Match that raises leaves the table as it was.
    qsizetype DeleteRecords(const std::function<bool(const TMemRecord &)> &Match);
    // How many records have been freed so far (deleted, emptied, closed). Whoever keeps bookmarks
    // and sees the same number as before knows that every record it holds is still alive.
    quint64 RecordsFreed() const { return FRecordsFreed; }
    // How many records have been added so far (inserted or appended, shown or hidden by a filter).
    // Whoever ordered the records and sees the same number as before knows that none came since.
    quint64 RecordsAdded() const { return FRecordsAdded; }

    // The active record's values of "A;B": one QVariant for one name, else a QVariantList.
    QVariant FieldValues(const QString &FieldNames) const;
    void SetFieldValues(const QString &FieldNames, const QVariant &Values);
    // The ResultFields values of the first view record whose KeyFields equal KeyValues (a value
    // or a QVariantList), without moving the cursor; a null QVariant when none matches.
    QVariant Lookup(const QString &KeyFields, const QVariant &KeyValues,
                    const QString &ResultFields) const;

    // ---- Bookmarks
    TBookmark GetBookmark() const; // null when there is no current record
    void GotoBookmark(const TBookmark &Bookmark); // raises EDatabaseError unless valid
    bool BookmarkValid(const TBookmark &Bookmark) const; // the record exists and is in the view
    // <0, 0, >0 by view position; an invalid bookmark sorts first.
    int CompareBookmarks(const TBookmark &A, const TBookmark &B) const;

    // ---- Notifications of data links. Calls nest; while disabled nothing is sent, and the
    // outermost EnableControls sends one wholesale change.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // ---- Record filter of the data set itself. Setting OnFilterRecord while Filtered, or
    // setting Filtered, rebuilds the view (one wholesale change).
    const TFilterRecordEvent &OnFilterRecord() const { return FOnFilterRecord; }
    void SetOnFilterRecord(const TFilterRecordEvent &Handler);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value);
    // Filter text: kept for callers that look at it, never evaluated (there is no expression
    // language here and nothing in the program sets one); OnFilterRecord does the filtering.
    const QString &Filter() const { return FFilter; }
    void SetFilter(const QString &Value) { FFilter = Value; }

    // ---- Reading records without moving the cursor
    const TMemRecord *RecordAt(int ViewIndex) const; // null when out of range
    int IndexOfRecord(const TMemRecord *Rec) const; // view index; -1 when not in the view
    // The record under the cursor; while a record filter runs, the record being judged.
    // Null when there is none (also for a record being inserted).
    const TMemRecord *CurrentRecord() const;
    // Field Index of Rec; the edit buffer when Rec is the record being edited.
    const QVariant &RecordValue(const TMemRecord *Rec, int Index) const;
    TBookmark BookmarkOf(const TMemRecord *Rec) const;
    const TMemRecord *RecordOf(const TBookmark &Bookmark) const; // null unless the record lives

protected:
    // The extra filters of a subclass, judged after the data set's own filter with the record
    // being judged as the active record. The defaults have none.
    virtual bool HasExtraFilters() const { return false; }
    virtual bool AcceptExtra() { return true; }

    // Rebuilds the view by calling the filters once per record; one wholesale change.
    // When a filter raises, the view is left as it was and the error goes on.
    void RefreshView();
    // Stable reorder of the storage; the view follows, no filter is called. One wholesale change.
    void SortStorage(const std::function<bool(const TMemRecord *, const TMemRecord *)> &Less);
    // Starts destruction: sets IsDestroying and lets the data sources go while the object is whole.
    // The most derived destructor calls it first.
    void BeginDestroy();
    // Makes Rec current when it is in the view; false otherwise.
    bool GotoRecord(const TMemRecord *Rec);
    // Raises EDatabaseError with the data set's name before the message.
    [[noreturn]] void Error(const QString &Message) const;

private:
    friend class TField;
    friend class TDataSource;

    void AddDataSource(TDataSource *Source);
    void RemoveDataSource(TDataSource *Source);
    void DataEvent(TDataEvent Event, qintptr Info = 0);

    // The values fields read (see TField) and write.
    const QVariant &ActiveValue(int Index) const;
    void SetActiveValue(TField *Field, const QVariant &Stored);

    void AddRecord(const QVariantList &Values, bool AtEnd);
    void CheckActive() const;
    void CheckBrowseMode(); // posts a pending edit or insert
    void CheckNotFiltering() const;
    std::vector<TField *> FieldList(const QString &FieldNames) const;

    TMemRecord *ViewAt(int Index) const;
    // Order keys: every stored record carries one, rising along the storage order, so that the
    // place of a record in the storage, or in the view (which keeps the storage order), is found
    // by a binary search. Deleting keeps the keys in order; an insert takes a key between its
    // neighbours' and spreads the keys of a few neighbours when there is no room between them.
    void PlaceOrderKey(int StorageIndex);
    void SpreadOrderKeys(int StorageIndex);
    void RenumberOrderKeys();
    int StorageIndexOf(const TMemRecord *Rec) const;
    static bool OrderKeyBefore(const TMemRecord *Rec, quint64 Key);
    bool Accept(TMemRecord *Rec);
    void SetView(std::vector<TMemRecord *> View, bool Separate);
    void InsertIntoView(TMemRecord *Rec, int StorageIndex, int ViewIndex);
    void RemoveFromView(int ViewIndex, TMemRecord *Rec);
    // KeepMemory keeps the record pool's blocks for the records to come (emptying a table to
    // fill it again); closing and destruction give them back.
    void FreeAllRecords(bool KeepMemory);
    // A record made of the edit buffer's values (the buffer is left empty) and its end.
    TMemRecord *NewRecord();
    void FreeRecord(TMemRecord *Rec);
    // Rec is the address of a record in the storage; safe for any pointer.
    bool IsStored(const TMemRecord *Rec) const;
    void SetState(TDataSetState State);
    void Scrolled(int OldCurrent);

    QString FName;
    std::vector<std::unique_ptr<TField>> FFields;
    std::vector<TDataSource *> FDataSources;

    std::deque<TMemRecord *> FRecords; // storage order; owned
    std::vector<TMemRecord *> FView; // the view when it is separate (FSeparateView)
    bool FSeparateView = false;
    TRecordPool FPool; // the records' memory; also tells a stored record's address from any other
    qint64 FIndexBase = 0; // see TMemRecord::FIndexHint
    quint64 FRecordsFreed = 0;
    quint64 FRecordsAdded = 0;

    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
    TDataSetState FState = TDataSetState::dsInactive;
    bool FDestroying = false;

    // Edit buffer: the values being edited or inserted and where an insert goes.
    std::vector<QVariant> FBuffer;
    bool FInsertAppends = false;
    // The last inserted record when the filters hid it and the cursor has not moved since: the
    // next insert goes before it (see Post).
    const TMemRecord *FHiddenInsert = nullptr;

    const TMemRecord *FFilterRecord = nullptr; // the record a running filter judges
    TFilterRecordEvent FOnFilterRecord;
    bool FFiltered = false;
    QString FFilter;

    int FDisableCount = 0;
    TDataSetState FDisabledState = TDataSetState::dsInactive;
};
