#pragma once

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
    bool Accept(const TMemRecord *Rec) const;
    // The rule evaluated afresh, column by column.
    bool AcceptDirect() const;

    const QString &UpperKey() const { return FUpperKey; }
    bool HasColumns() const { return !FColumns.empty(); }

    // Upper-cases code unit by code unit with the simple mapping; nothing else changes.
    static QString Upper(QStringView Text);
    // Whether the upper-cased key matches one upper-cased column text.
    static bool Matches(QStringView UpperKey, QStringView UpperText)
    {
        return UpperKey.isEmpty() ? UpperText.isEmpty() : UpperText.contains(UpperKey);
    }

private:
    bool AcceptColumns(bool Cacheable) const;

    QString FUpperKey;
    bool FKeyHasSeparator = false;
    std::vector<TColumnSource> FColumns;
    bool FAnyCacheable = false;
    bool FAnyUncacheable = false;
    quint64 FSignatureId = 0;
    QString FSignature;
};
