#pragma once

#include "platform/core/KeywordText.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

class TMemRecord;

// The per-record rule of the grid's keyword filter, prepared once per application: a record is
// accepted when the upper-cased key occurs in the upper-cased text of one of the searched columns,
// each column searched on its own; the empty key accepts a record with an empty column text.
//
// Filtering on typing runs the rule over the whole table after every keystroke, so Accept keeps
// each record's upper-cased column texts in the record's cache slot, joined by a separator, and
// searches the key in them in one pass. The table drops the slot whenever the record's values
// change, and the slot carries the identity of the column set it was built for, so a cache is
// only ever read for the values and columns it was built from. A match in the joined text can
// only span two columns when the key holds the separator itself; such a key takes the direct
// route. Columns whose text depends on more than the record (lookups) are never cached.
class TSearchFilterMatcher
{
public:
    struct TColumnSource
    {
        // The column's display text for the data set's active record.
        std::function<QString()> Text;
        // The text depends only on the record's values and the column's settings.
        bool Cacheable = true;
    };

    static constexpr QChar Separator = QChar(0x0001);

    // Key as typed; Signature names the column set and every setting that shapes the texts.
    void Prepare(const QString &Key, std::vector<TColumnSource> Columns, const QString &Signature);

    // The rule for the active record; Rec, when given, is that record and lends its cache slot.
    bool Accept(const TMemRecord *Rec);

    // Around a pass of the table over all its records. A pass visits the records in the table's
    // storage order, which rarely changes between keystrokes; Accept then fetches the records of
    // the last pass's order a little ahead, so that their memory is on its way while the current
    // one is searched. A wrong guess costs nothing but the hint. The records of the last order are
    // read ahead, so they must all still live: FreedStamp is the table's count of freed records
    // (TDataSet::RecordsFreed), and when it has moved since the last pass the last order is not used.
    void BeginPass(quint64 FreedStamp);
    void EndPass();
    // The grid left its table: the records of the last order belong to a table that may be gone.
    void ForgetOrder();
    // The rule evaluated afresh, column by column.
    bool AcceptDirect() const;

    const QString &UpperKey() const { return FUpperKey; }
    bool HasColumns() const { return !FColumns.empty(); }

    // The keyword rule that the grid's find shares (KeywordText.h): upper-casing code unit by
    // code unit, and whether the upper-cased key matches one upper-cased column text.
    static QString Upper(QStringView Text) { return UpperCodeUnits(Text); }
    static bool Matches(QStringView UpperKey, QStringView UpperText) { return KeyOccursIn(UpperKey, UpperText); }

private:
    bool AcceptColumns(bool Cacheable) const;

    QString FUpperKey;
    bool FKeyHasSeparator = false;
    std::vector<TColumnSource> FColumns;
    bool FAnyCacheable = false;
    bool FAnyUncacheable = false;
    quint64 FSignatureId = 0;
    QString FSignature;

    bool FInPass = false;
    size_t FPassPos = 0;
    quint64 FLastStamp = 0;
    std::vector<const TMemRecord *> FLastOrder; // the records of the last pass, in its order
    std::vector<const TMemRecord *> FOrder;     // being recorded in this pass
};
