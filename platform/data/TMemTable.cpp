/*
 * Keeps a memory table's extra record filters and sorts its records locally. Each filter item is
 * owned through a unique_ptr in FExtraFilters, so a pointer handed out stays valid until
 * RemoveExtraFilter or the table's end. A change to an active item re-runs RefreshView, and a
 * throw from it undoes the change before it is rethrown. Sort resolves its keys to field positions
 * and types once, orders storage through CompareValues, and only then records the keys.
 */
#include "platform/data/TMemTable.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/TField.h"
#include "platform/data/TMemRecord.h"
#include "platform/data/TMemTableFilterItem.h"

#include <QRegularExpression>

TMemTable::TMemTable() = default;

TMemTable::~TMemTable()
{
    // Links may remove their filter items while they let go; the table must still be whole then.
    BeginDestroy();
}

// ---- Extra filters

std::vector<std::unique_ptr<TMemTableFilterItem>>::iterator TMemTable::FindItem(const TMemTableFilterItem *Item)
{
    return std::find_if(FExtraFilters.begin(), FExtraFilters.end(),
                        [Item](const auto &P) { return P.get() == Item; });
}

TMemTableFilterItem *TMemTable::AddExtraFilter(const QString &FilterText,
                                               const TFilterRecordEvent &Handler, bool Active)
{
    FExtraFilters.push_back(std::unique_ptr<TMemTableFilterItem>(
        new TMemTableFilterItem(FilterText, Handler, Active)));
    // The pointer is taken before any refresh; an item added inactive causes no refresh at all.
    TMemTableFilterItem *Item = FExtraFilters.back().get();
    if (Active) {
        try {
            RefreshView();
        } catch (...) {
            // The new item is still last, so pop_back destroys exactly it and the list is as it
            // was before the call.
            FExtraFilters.pop_back();
            throw;
        }
    }
    return Item;
}

void TMemTable::RefreshExtraFilter(TMemTableFilterItem *Item, const QString &FilterText,
                                   const TFilterRecordEvent &Handler)
{
    const auto It = FindItem(Item);
    // An item this table does not hold, foreign or already removed, is ignored without error.
    if (It == FExtraFilters.end())
        return;
    // The old text and handler are kept so a failing refresh can restore them; an inactive item
    // just takes the new ones.
    QString OldText = std::exchange(Item->FFilterText, FilterText);
    TFilterRecordEvent OldHandler = std::exchange(Item->FHandler, Handler);
    if (!Item->FActive)
        return;
    try {
        RefreshView();
    } catch (...) {
        Item->FFilterText = std::move(OldText);
        Item->FHandler = std::move(OldHandler);
        throw;
    }
}

void TMemTable::RemoveExtraFilter(TMemTableFilterItem *Item)
{
    const auto It = FindItem(Item);
    if (It == FExtraFilters.end())
        return;
    // Read before erase, which destroys the item.
    const bool WasActive = Item->FActive;
    FExtraFilters.erase(It);
    if (WasActive)
        RefreshView();
}

bool TMemTable::HasExtraFilters() const
{
    return std::any_of(FExtraFilters.begin(), FExtraFilters.end(),
                       [](const auto &P) { return P->FActive; });
}

bool TMemTable::AcceptExtra()
{
    for (const auto &Item : FExtraFilters) {
        // Inactive items and items without a handler accept every record; the first handler that
        // clears Accept rejects the record, and later handlers are not called for it.
        if (!Item->FActive || !Item->FHandler.IsAssigned())
            continue;
        bool Accept = true;
        Item->FHandler(*this, Accept);
        if (!Accept)
            return false;
    }
    return true;
}

const TMemRecord *TMemTable::Rec() const
{
    return CurrentRecord();
}

void TMemTable::GotoRec(const TMemRecord *Rec)
{
    GotoRecord(Rec);
}

// ---- Sorting

int TMemTable::CompareValues(TFieldType DataType, const QVariant &A, const QVariant &B)
{
    const bool NullA = A.isNull();
    const bool NullB = B.isNull();
    // Null sorts before any value; two nulls are equal.
    if (NullA || NullB)
        return NullA == NullB ? 0 : (NullA ? -1 : 1);
    switch (DataType) {
    case TFieldType::ftString:
        // Stored text is always a QString; compare without copying it out of the variant.
        return QString::compare(*static_cast<const QString *>(A.constData()),
                                *static_cast<const QString *>(B.constData()), Qt::CaseInsensitive);
    case TFieldType::ftLargeint: {
        const qint64 X = A.toLongLong();
        const qint64 Y = B.toLongLong();
        return X < Y ? -1 : (X > Y ? 1 : 0);
    }
    case TFieldType::ftBoolean:
        return static_cast<int>(A.toBool()) - static_cast<int>(B.toBool());
    }
    // Field types not listed compare as equal, which leaves the order to the next key.
    return 0;
}

void TMemTable::Sort(const QList<TSortField> &Keys)
{
    if (!Active())
        Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
    struct TKey
    {
        int Field;
        TFieldType DataType;
        bool Descending;
    };
    std::vector<TKey> Resolved;
    for (const TSortField &K : Keys)
        Resolved.push_back({K.Field, Fields(K.Field)->DataType(), K.Descending});
    SortStorage([&Resolved](const TMemRecord *A, const TMemRecord *B) {
        for (const TKey &K : Resolved) {
            const int C = CompareValues(K.DataType, A->Value(K.Field), B->Value(K.Field));
            if (C != 0)
                return K.Descending ? C > 0 : C < 0;
        }
        return false;
    });
    // Set only after SortStorage returns, so a sort that throws keeps the previous keys.
    FSortKeys = Keys;
}

void TMemTable::SortByFields(const QString &SortOrder)
{
    QList<TSortField> Keys;
    static const QRegularExpression Blanks(QStringLiteral("\\s+"));
    for (const QString &Part : SortOrder.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList Words = Part.trimmed().split(Blanks, Qt::SkipEmptyParts);
        if (Words.isEmpty())
            continue;
        bool Descending = false;
        // Only a part's last word can be a direction: "File Name DESC" sorts field "File Name"
        // descending, while in "File Name" the word "Name" goes back into the name; a single word
        // is always a name.
        if (Words.size() > 1) {
            const QString Dir = Words.takeLast();
            if (Dir.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                Descending = true;
            else if (Dir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                Words.append(Dir); // part of a name with blanks
        }
        Keys.append({FieldByName(Words.join(QLatin1Char(' ')))->Index(), Descending});
    }
    // An empty or blank SortOrder yields no keys, and Sort is still called with them.
    Sort(Keys);
}
