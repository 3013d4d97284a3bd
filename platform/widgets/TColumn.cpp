/*
 * Implements a grid column. Each setter stores its value and reports to the grid through Changed,
 * marked as a layout change for width, fit and visibility and as a display-only change for the
 * rest. Optional members fall back to the grid's column defaults, or to the field's type, while
 * unset. ResolveField binds the column to a field of the grid's data set by name. TextOf turns a
 * record into the shown text by trying a lookup first, then the key and pick lists, then
 * DisplayFormat.
 */
#include "platform/widgets/TColumn.h"

#include "platform/core/Exception.h"
#include "platform/widgets/TDBGridColumns.h"
#include "platform/widgets/TDataGrid.h"
#include "platform/data/TDataSet.h"
#include "platform/data/TField.h"
#include "platform/widgets/TFormatFloat.h"

#include <algorithm>

TColumn::TColumn(TDBGridColumns *Collection)
    : FCollection(Collection), FTitle(this)
{
}

TColumn::~TColumn() = default;

TDataGrid *TColumn::Grid() const
{
    return FCollection ? FCollection->Grid() : nullptr;
}

int TColumn::Index() const
{
    // A column outside any collection reports -1.
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TColumn::SetIndex(int Value)
{
    if (FCollection)
        FCollection->Move(Index(), Value);
}

void TColumn::Changed(bool Layout)
{
    if (TDataGrid *G = Grid())
        G->ColumnChanged(this, Layout);
}

void TColumn::ResolveField()
{
    // Cleared first, so an inactive link or an unknown name leaves no field from an earlier data
    // set.
    FField = nullptr;
    const TDataGrid *G = Grid();
    if (!G || !G->DataLinkActive() || FFieldName.isEmpty())
        return;
    FField = G->DataSet()->FindField(FFieldName);
}

void TColumn::SetFieldName(const QString &Value)
{
    if (Value == FFieldName)
        return;
    FFieldName = Value;
    ResolveField();
    Changed(false);
}

void TColumn::SetWidth(int Value)
{
    // Negative widths clamp to 0. Setting any value, even 64, makes HasWidth true.
    FWidth = std::max(0, Value);
    Changed(true);
}

void TColumn::SetAutoFitColWidth(bool Value)
{
    FAutoFitColWidth = Value;
    Changed(true);
}

void TColumn::SetMinFitWidth(int Value)
{
    // Clamped to at least 1 pixel, so a column that takes a share of the spare width never shrinks
    // to nothing.
    FMinFitWidth = std::max(1, Value);
    Changed(true);
}

void TColumn::SetVisible(bool Value)
{
    if (Value == FVisible)
        return;
    FVisible = Value;
    Changed(true);
}

void TColumn::SetReadOnly(bool Value)
{
    // Unlike the other setters, this does not notify the grid.
    FReadOnly = Value;
}

bool TColumn::EndEllipsis() const
{
    if (FEndEllipsis)
        return *FEndEllipsis;
    const TDataGrid *G = Grid();
    return G && G->ColumnDefValues().EndEllipsis;
}

void TColumn::SetEndEllipsis(bool Value)
{
    FEndEllipsis = Value;
    Changed(false);
}

bool TColumn::Checkboxes() const
{
    if (FCheckboxes)
        return *FCheckboxes;
    return FField && FField->DataType() == TFieldType::ftBoolean;
}

void TColumn::SetCheckboxes(bool Value)
{
    FCheckboxes = Value;
    Changed(false);
}

Qt::Alignment TColumn::Alignment() const
{
    if (FAlignment)
        return *FAlignment;
    // Large integers align right only when shown as themselves; with a key list or an active
    // lookup the text comes from elsewhere, so it stays left.
    if (FField && FField->DataType() == TFieldType::ftLargeint && FKeyList.isEmpty()
        && !FLookupParams.LookupActive())
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void TColumn::SetAlignment(Qt::Alignment Value)
{
    FAlignment = Value;
    Changed(false);
}

void TColumn::SetDisplayFormat(const QString &Value)
{
    FDisplayFormat = Value;
    Changed(false);
}

void TColumn::SetKeyList(const QStringList &Value)
{
    FKeyList = Value;
    Changed(false);
}

void TColumn::SetPickList(const QStringList &Value)
{
    FPickList = Value;
    Changed(false);
}

void TColumn::SetNotInKeyListIndex(int Value)
{
    FNotInKeyListIndex = Value;
    Changed(false);
}

void TColumn::SetLookupParams(const TColumnLookupParams &Value)
{
    FLookupParams = Value;
    Changed(false);
}

QString TColumn::DisplayText() const
{
    const TDataGrid *G = Grid();
    if (!G || !G->DataLinkActive())
        return {};
    return DisplayTextOf(G->DataSet()->CurrentRecord());
}

QString TColumn::DisplayTextOf(const TMemRecord *Rec) const
{
    return TextOf(Rec, true);
}

QString TColumn::EditTextOf(const TMemRecord *Rec) const
{
    return TextOf(Rec, false);
}

namespace {

QString VariantText(const QVariant &V)
{
    // A null value shows as empty text, and a Boolean shows as "True" or "False" rather than the
    // lower-case text that QVariant::toString gives.
    if (V.isNull())
        return {};
    if (V.typeId() == QMetaType::Bool)
        return V.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return V.toString();
}

} // namespace

QString TColumn::TextOf(const TMemRecord *Rec, bool Formatted) const
{
    const TDataGrid *G = Grid();
    if (!Rec || !G || !G->DataLinkActive())
        return {};
    if (FLookupParams.LookupActive()) {
        // LookupActive guarantees that this pointer is not null.
        TDataSet *Lookup = FLookupParams.LookupDataSet;
        if (!Lookup->Active())
            return {};
        // A lookup names fields by text; a wrong name is a mistake of the form, and a cell that
        // cannot be worked out shows nothing rather than stopping the painting.
        try {
            const TDataSet *Own = G->DataSet();
            QVariantList Keys;
            // Each name gives one value. With "Code;Year", two values go to Lookup as one
            // QVariantList; a single name passes its value alone.
            for (const QString &Name : FLookupParams.KeyFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                Keys.append(Own->FieldByName(Name)->ValueOf(Rec));
            const QVariant KeyValues = Keys.size() == 1 ? Keys.front() : QVariant(Keys);
            return VariantText(Lookup->Lookup(FLookupParams.LookupKeyFieldNames, KeyValues,
                                              FLookupParams.LookupDisplayFieldName));
        } catch (const Exception &) {
            return {};
        }
    }
    if (!FField)
        return {};
    // Not const, so that it is moved out rather than copied: the copy of many rows' names reads
    // each name through here.
    QString Text = FField->DisplayTextOf(Rec);
    if (!FKeyList.isEmpty()) {
        // Matching is exact on the field's display text. E.g. with KeyList {"A","B"} and PickList
        // {"Open","Closed"}, "B" shows "Closed"; "C" shows "Open" when NotInKeyListIndex is 0, and
        // nothing when it is -1 or past the pick list.
        qsizetype I = FKeyList.indexOf(Text);
        if (I < 0)
            I = FNotInKeyListIndex;
        return (I >= 0 && I < FPickList.size()) ? FPickList.at(I) : QString();
    }
    // Unformatted requests, an empty format and empty field text all keep the field text as it is.
    if (!Formatted || FDisplayFormat.isEmpty() || Text.isEmpty())
        return Text;
    switch (FField->DataType()) {
    case TFieldType::ftLargeint:
        // The value is read from the record again rather than parsed from Text, and it is
        // formatted as a double.
        return FormatFloat(FDisplayFormat, static_cast<double>(FField->ValueOf(Rec).toLongLong()));
    case TFieldType::ftBoolean: {
        // With the format "Yes;No", true shows "Yes" and false shows "No". A format with no second
        // part shows empty text for false, because value(1) then gives an empty string.
        const QStringList Names = FDisplayFormat.split(QLatin1Char(';'));
        const bool Value = FField->ValueOf(Rec).toBool();
        if (Value)
            return Names.value(0);
        return Names.value(1);
    }
    // Text fields ignore DisplayFormat and fall through to the plain text.
    case TFieldType::ftString:
        break;
    }
    return Text;
}
