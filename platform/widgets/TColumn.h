#pragma once

#include "platform/widgets/TColCellParams.h"
#include "platform/widgets/TColumnLookupParams.h"
#include "platform/widgets/TColumnTitle.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class TDBGridColumns;
class TDataGrid;
class TField;
class TMemRecord;

// One column of a data grid: which field it shows and how. Owned by the grid's column collection;
// every change is shown at once (or when the grid's layout lock is released).
class TColumn : public QObject
{
public:
    TColumn(const TColumn &) = delete;
    TColumn &operator=(const TColumn &) = delete;
    ~TColumn() override;

    TDBGridColumns *Collection() const { return FCollection; }
    TDataGrid *Grid() const;
    // Position in the collection (the display order); setting it moves the column.
    int Index() const;
    void SetIndex(int Value);

    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &Value);
    // The field of the grid's data set named FieldName; null while the grid's link is inactive or
    // the data set has no such field.
    TField *Field() const { return FField; }

    TColumnTitle &Title() { return FTitle; }
    const TColumnTitle &Title() const { return FTitle; }

    // The width given (64 pixels when none was), the one the user last dragged it to, and the
    // width shown: with the grid's AutoFitColWidths the columns that fit share the spare width.
    int Width() const { return FWidth.value_or(DefaultWidth); }
    bool HasWidth() const { return FWidth.has_value(); }
    void SetWidth(int Value);
    int ShownWidth() const { return FShownWidth; }
    // With the grid's AutoFitColWidths: this column takes a share of the spare width (true, the
    // default) or keeps its Width (false).
    bool AutoFitColWidth() const { return FAutoFitColWidth; }
    void SetAutoFitColWidth(bool Value);
    // The narrowest a column that takes a share of the spare width gets (16 pixels unless set).
    // A grid too narrow for its fixed columns and these widths scrolls sideways instead.
    int MinFitWidth() const { return FMinFitWidth; }
    void SetMinFitWidth(int Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // The user cannot change the column's values (check boxes stay as they are).
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Long text ends in an ellipsis: own value, else the grid's ColumnDefValues.EndEllipsis.
    bool EndEllipsis() const;
    void SetEndEllipsis(bool Value);
    // Drawn as a check box, toggled by a click: own value, else whether the field is Boolean.
    bool Checkboxes() const;
    void SetCheckboxes(bool Value);
    // Own value, else right for number fields and left for the others.
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment Value);

    // Number format of the display text ("#,##0", "0.00;-0.00;zero", ...); for Boolean fields
    // "TrueText;FalseText". Text fields ignore it.
    const QString &DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString &Value);
    // With a key list the column shows, for a field text found at position i of KeyList, entry i
    // of PickList; a text the key list lacks shows entry NotInKeyListIndex, or nothing when that
    // is -1.
    const QStringList &KeyList() const { return FKeyList; }
    void SetKeyList(const QStringList &Value);
    const QStringList &PickList() const { return FPickList; }
    void SetPickList(const QStringList &Value);
    int NotInKeyListIndex() const { return FNotInKeyListIndex; }
    void SetNotInKeyListIndex(int Value);
    const TColumnLookupParams &LookupParams() const { return FLookupParams; }
    void SetLookupParams(const TColumnLookupParams &Value);

    // The text the grid shows for the current record, without the cell display event: the
    // lookup value, the pick-list entry, or the field text formatted with DisplayFormat.
    QString DisplayText() const;
    QString DisplayTextOf(const TMemRecord *Rec) const;
    // The same without DisplayFormat: the text an editor would start from.
    QString EditTextOf(const TMemRecord *Rec) const;

    // Free for the program.
    int Tag = 0;

    // Raised with the new value before a check box toggle is stored (see TColCellUpdateDataEvent).
    TColCellUpdateDataEvent OnUpdateData;
    // Raised each time a cell of the column is drawn or copied.
    TColCellParamsEvent OnGetCellParams;

    static constexpr int DefaultWidth = 64;
    static constexpr int DefaultMinFitWidth = 16;

private:
    friend class TDBGridColumns;
    friend class TDataGrid;
    friend class TColumnTitle;

    explicit TColumn(TDBGridColumns *Collection);
    void Changed(bool Layout);
    void ResolveField();
    QString TextOf(const TMemRecord *Rec, bool Formatted) const;

    TDBGridColumns *FCollection;
    QString FFieldName;
    TField *FField = nullptr;
    TColumnTitle FTitle;
    std::optional<int> FWidth;
    int FShownWidth = DefaultWidth;
    bool FAutoFitColWidth = true;
    int FMinFitWidth = DefaultMinFitWidth;
    bool FVisible = true;
    bool FReadOnly = false;
    std::optional<bool> FEndEllipsis;
    std::optional<bool> FCheckboxes;
    std::optional<Qt::Alignment> FAlignment;
    QString FDisplayFormat;
    QStringList FKeyList;
    QStringList FPickList;
    int FNotInKeyListIndex = -1;
    TColumnLookupParams FLookupParams;
};
