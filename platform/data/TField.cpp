/*
 * Converts outside values into the one stored form of each field type (QString cut to Size, qint64
 * or bool) and turns stored values back into text, integers and Booleans. Every read goes through
 * the data set's ActiveValue or RecordValue, and every write through SetActiveValue after Convert
 * has produced the stored form. Text parsing is strict: surrounding blanks are allowed, anything
 * else that is not a number or True/False raises EConvertError.
 */
#include "platform/data/TField.h"

#include "platform/data/EDatabaseError.h"
#include "platform/core/Exception.h"
#include "platform/data/TDataSet.h"

#include <limits>

namespace {

[[noreturn]] void NotAnInteger(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
}

[[noreturn]] void NotABoolean(const QString &Text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(Text));
}

// Decimal text, blanks around it and a sign allowed; empty text is null.
QVariant ParseInteger(const QString &Text)
{
    // Blank text means null rather than zero. Base 10 is fixed: " -42 " gives -42, while "0x10",
    // "12x" or a value past the 64-bit range fails Ok and raises.
    const QString T = Text.trimmed();
    if (T.isEmpty())
        return {};
    bool Ok = false;
    const qlonglong V = T.toLongLong(&Ok, 10);
    if (!Ok)
        NotAnInteger(Text);
    return QVariant(static_cast<qint64>(V));
}

QVariant ParseBoolean(const QString &Text)
{
    const QString T = Text.trimmed();
    if (T.isEmpty())
        return {};
    // Only the words True and False in any letter case are accepted; "1" or "yes" raise.
    if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QVariant(true);
    if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QVariant(false);
    NotABoolean(Text);
}

bool IsIntegerType(const QVariant &V)
{
    switch (V.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

TField::TField(TDataSet *DataSet, const QString &FieldName, TFieldType DataType, int Size, int Index)
    : FDataSet(DataSet), FFieldName(FieldName), FDataType(DataType), FSize(Size), FIndex(Index)
{
}

QString TField::CutText(const QString &Text, int Size)
{
    // size() counts UTF-16 units, and a text never has more code points than units, so a text that
    // fits in units needs no cut.
    if (Text.size() <= Size)
        return Text;
    qsizetype Pos = 0;
    // Each step takes one code point: a surrogate pair advances Pos by two. With Size 2, "a", a
    // pair and "b" give Pos 3, keeping "a" and the whole pair.
    for (int Count = 0; Count < Size && Pos < Text.size(); ++Count) {
        if (Text.at(Pos).isHighSurrogate() && Pos + 1 < Text.size() && Text.at(Pos + 1).isLowSurrogate())
            Pos += 2;
        else
            ++Pos;
    }
    return Text.left(Pos);
}

QString TField::TextOf(TFieldType DataType, const QVariant &Stored)
{
    if (Stored.isNull())
        return {};
    switch (DataType) {
    case TFieldType::ftString:
        return Stored.toString();
    case TFieldType::ftLargeint:
        return QString::number(Stored.toLongLong());
    case TFieldType::ftBoolean:
        return Stored.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    }
    // Reached only by a type value outside the three cases handled above.
    return {};
}

QVariant TField::Convert(const QVariant &Value) const
{
    // Null and invalid values both become a null QVariant, which clears the field.
    if (!Value.isValid() || Value.isNull())
        return {};
    const bool IsText = Value.typeId() == QMetaType::QString || Value.typeId() == QMetaType::QByteArray
        || Value.typeId() == QMetaType::QChar;
    const bool IsBool = Value.typeId() == QMetaType::Bool;
    switch (FDataType) {
    case TFieldType::ftString:
        // A bool becomes "True"/"False", the same text TextOf shows, instead of Qt's lower-case
        // form.
        if (IsBool)
            return QVariant(TextOf(TFieldType::ftBoolean, Value));
        if (IsIntegerType(Value) || IsText || Value.canConvert<QString>())
            return QVariant(CutText(Value.toString(), FSize));
        break;
    case TFieldType::ftLargeint:
        // Blank text becomes null; other text must parse as an integer.
        if (IsText)
            return ParseInteger(Value.toString());
        if (IsBool)
            return QVariant(static_cast<qint64>(Value.toBool() ? 1 : 0));
        if (Value.typeId() == QMetaType::ULongLong || Value.typeId() == QMetaType::ULong) {
            // Unsigned values above the qint64 maximum raise instead of wrapping to negative.
            if (Value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
                NotAnInteger(Value.toString());
            return QVariant(static_cast<qint64>(Value.toULongLong()));
        }
        if (IsIntegerType(Value))
            return QVariant(static_cast<qint64>(Value.toLongLong()));
        if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Float) {
            const double D = Value.toDouble();
            // Only whole numbers inside the range convert; the range test also rejects NaN.
            if (D >= -9.2233720368547758e18 && D < 9.2233720368547758e18 && D == static_cast<double>(static_cast<qint64>(D)))
                return QVariant(static_cast<qint64>(D));
            NotAnInteger(Value.toString());
        }
        break;
    case TFieldType::ftBoolean:
        if (IsBool)
            return QVariant(Value.toBool());
        if (IsText)
            return ParseBoolean(Value.toString());
        // Any non-zero integer is true, e.g. 2 gives true.
        if (IsIntegerType(Value) || Value.typeId() == QMetaType::ULongLong)
            return QVariant(Value.toLongLong() != 0);
        break;
    }
    // Types with no path above, such as a double for a Boolean field, land here. The field name
    // and the type name go into the message.
    throw EConvertError(QStringLiteral("Field '%1': a value of type %2 does not convert")
                            .arg(FFieldName, QString::fromLatin1(Value.typeName())));
}

bool TField::IsNull() const
{
    return FDataSet->ActiveValue(FIndex).isNull();
}

QVariant TField::Value() const
{
    return FDataSet->ActiveValue(FIndex);
}

QString TField::AsString() const
{
    return TextOf(FDataType, FDataSet->ActiveValue(FIndex));
}

qint64 TField::AsLargeInt() const
{
    const QVariant &V = FDataSet->ActiveValue(FIndex);
    if (V.isNull())
        return 0;
    switch (FDataType) {
    case TFieldType::ftString: {
        // A text field read as a number parses its stored text, so text that is not an integer
        // raises here.
        const QVariant N = ParseInteger(V.toString());
        return N.isNull() ? 0 : N.toLongLong();
    }
    case TFieldType::ftLargeint:
        return V.toLongLong();
    case TFieldType::ftBoolean:
        return V.toBool() ? 1 : 0;
    }
    return 0;
}

int TField::AsInteger() const
{
    const qint64 V = AsLargeInt();
    // 3000000000 passes AsLargeInt but raises here.
    if (V < std::numeric_limits<int>::min() || V > std::numeric_limits<int>::max())
        NotAnInteger(QString::number(V));
    return static_cast<int>(V);
}

bool TField::AsBoolean() const
{
    const QVariant &V = FDataSet->ActiveValue(FIndex);
    if (V.isNull())
        return false;
    switch (FDataType) {
    case TFieldType::ftString: {
        // Blank text reads false; text other than True/False raises.
        const QVariant B = ParseBoolean(V.toString());
        return !B.isNull() && B.toBool();
    }
    case TFieldType::ftLargeint:
        return V.toLongLong() != 0;
    case TFieldType::ftBoolean:
        return V.toBool();
    }
    return false;
}

QString TField::DisplayText() const
{
    return AsString();
}

void TField::SetValue(const QVariant &Value)
{
    // Convert runs before anything is written, so a value that fails to convert leaves the record
    // as it was.
    FDataSet->SetActiveValue(this, Convert(Value));
}

void TField::SetAsString(const QString &Value)
{
    FDataSet->SetActiveValue(this, Convert(QVariant(Value)));
}

void TField::SetAsLargeInt(qint64 Value)
{
    // Widened to qlonglong so Convert takes its integer path; a text field then stores the decimal
    // text cut to Size.
    FDataSet->SetActiveValue(this, Convert(QVariant(static_cast<qlonglong>(Value))));
}

void TField::SetAsBoolean(bool Value)
{
    FDataSet->SetActiveValue(this, Convert(QVariant(Value)));
}

void TField::Clear()
{
    // Clear writes a null directly, skipping Convert.
    FDataSet->SetActiveValue(this, QVariant());
}

QVariant TField::ValueOf(const TMemRecord *Rec) const
{
    // RecordValue shows the edit buffer for the record being edited, so a grid paints the pending
    // values.
    return FDataSet->RecordValue(Rec, FIndex);
}

QString TField::DisplayTextOf(const TMemRecord *Rec) const
{
    return TextOf(FDataType, FDataSet->RecordValue(Rec, FIndex));
}
