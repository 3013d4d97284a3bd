#include "platform/downloader/DownloadText.h"

#include "platform/core/HiddenText.h"
#include "platform/core/TextUtils.h"


#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>

namespace {

// One decimal, cut towards zero, with "." as the separator whatever the locale.
QString OneDecimal(double Value)
{
    return QString::number(std::floor(Value * 10.0) / 10.0, 'f', 1);
}

bool IsControl(QChar C)
{
    return C.unicode() < 0x20 || C.unicode() == 0x7F;
}

bool IsC1Control(QChar C)
{
    return C.unicode() >= 0x80 && C.unicode() <= 0x9F;
}

// What browsers drop at the end of a name they store.
void TrimTrailingDotsAndBlanks(QString &Name)
{
    qsizetype End = Name.size();
    while (End > 0 && (Name[End - 1] == QLatin1Char('.') || Name[End - 1].isSpace()))
        --End;
    Name.truncate(End);
}

// The longest start of Text that takes at most MaxBytes bytes of UTF-8, cut between two
// characters as the reader sees them: an accent is not parted from its letter, nor an emoji
// sequence broken into its pieces. A first such character longer than MaxBytes alone (a letter
// with a pile of marks) is cut between code points instead.
QString CutToUtf8Bytes(const QString &Text, qsizetype MaxBytes)
{
    qsizetype Bytes = 0;
    qsizetype I = 0;
    while (I < Text.size()) {
        const bool Pair = Text[I].isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate();
        const char32_t Code = Pair ? QChar::surrogateToUcs4(Text[I], Text[I + 1]) : Text[I].unicode();
        const qsizetype Size = Code < 0x80 ? 1 : Code < 0x800 ? 2 : Code < 0x10000 ? 3 : 4;
        if (Bytes + Size > MaxBytes)
            break;
        Bytes += Size;
        I += Pair ? 2 : 1;
    }
    return Text.left(GraphemeCutAt(Text, I));
}

// The result of one ICU transformation of Text (written by Call into a buffer of the given
// capacity, returning the length it needs); Text itself when ICU fails, which it does only for
// lack of memory.
template <typename TCall>
QString IcuTransformed(const QString &Text, TCall Call)
{
    QString Result(Text.size() * 2 + 8, Qt::Uninitialized);
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
        UErrorCode Error = U_ZERO_ERROR;
        const int32_t Length = Call(reinterpret_cast<UChar *>(Result.data()), int32_t(Result.size()), Error);
        if (Error == U_BUFFER_OVERFLOW_ERROR) {
            Result.resize(Length);
            continue;
        }
        if (U_FAILURE(Error))
            break;
        Result.truncate(Length);
        return Result;
    }
    return Text;
}

QString Normalized(const UNormalizer2 *Form, const QString &Text)
{
    return IcuTransformed(Text, [&](UChar *Out, int32_t Capacity, UErrorCode &Error) {
        return unorm2_normalize(Form, reinterpret_cast<const UChar *>(Text.constData()), int32_t(Text.size()),
                                Out, Capacity, &Error);
    });
}

// An extension longer than this is taken for part of the name when a name must be shortened.
constexpr qsizetype MaxExtensionBytes = 32;

// Name with Insert put before its extension, the part before the extension shortened so that the
// whole fits MaxFileNameBytes. A name without a usable extension is shortened at its end.
QString FitFileName(const QString &Name, const QString &Insert)
{
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    QString Stem = Name, Extension;
    if (Dot > 0 && Name.mid(Dot).toUtf8().size() <= MaxExtensionBytes) {
        Stem = Name.left(Dot);
        Extension = Name.mid(Dot);
    }
    const QString Tail = Insert + Extension;
    const qsizetype Room = MaxFileNameBytes - Tail.toUtf8().size();
    if (Stem.toUtf8().size() <= Room)
        return Stem + Tail;
    return CutToUtf8Bytes(Stem, Room) + Tail;
}

} // namespace

QString DownloadPercentText(qint64 Received, qint64 Total)
{
    if (Total <= 0)
        return QString();
    const double Share = qMin(100.0, 100.0 * double(Received) / double(Total));
    return OneDecimal(Share) + QStringLiteral(" %");
}

QString DownloadSpeedText(qint64 Received, qint64 ElapsedMs)
{
    const double Seconds = double(qMax<qint64>(ElapsedMs, 1)) / 1000.0;
    return OneDecimal(double(Received) / 1024.0 / Seconds) + QStringLiteral(" kb/sec");
}

QString DownloadRemainingText(qint64 Received, qint64 Total, qint64 ElapsedMs)
{
    if (Total <= 0 || Received <= 0)
        return QString();
    const double BytesPerMs = double(Received) / double(qMax<qint64>(ElapsedMs, 1));
    const double LeftMs = double(qMax<qint64>(Total - Received, 0)) / BytesPerMs;
    // A huge announced size that trickles in gives an estimate beyond any integer; it is shown
    // as the longest time the text holds instead (some thirty million years).
    constexpr double MaxSeconds = 1e15;
    return DownloadClockText(static_cast<qint64>(std::min(std::ceil(LeftMs / 1000.0), MaxSeconds)));
}

QString DownloadClockText(qint64 Seconds)
{
    Seconds = qMax<qint64>(Seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(Seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ContainedFileName(const QString &Name)
{
    QString Safe = Name;
    for (QChar &C : Safe) {
        if (C == QLatin1Char('/') || IsControl(C))
            C = QLatin1Char('_');
    }
    if (Safe.isEmpty() || Safe == QLatin1String("."))
        return QStringLiteral("_");
    if (Safe == QLatin1String(".."))
        return QStringLiteral("__");
    return Safe;
}

QString SafeDownloadFileName(const QString &Name)
{
    QString Safe;
    Safe.reserve(Name.size());
    for (qsizetype I = 0; I < Name.size(); ++I) {
        const QChar C = Name[I];
        if (C.isHighSurrogate() && I + 1 < Name.size() && Name[I + 1].isLowSurrogate()) {
            if (HidesOrReordersText(QChar::surrogateToUcs4(C, Name[I + 1])))
                Safe += QLatin1Char('_');
            else
                Safe.append(Name.constData() + I, 2);
            ++I;
        } else if (C == QLatin1Char('/') || IsControl(C) || IsC1Control(C) || C.isSurrogate()
                   || HidesOrReordersText(C.unicode())) {
            Safe += QLatin1Char('_');
        } else {
            Safe += C;
        }
    }
    TrimTrailingDotsAndBlanks(Safe);
    for (QChar &C : Safe) {
        if (C != QLatin1Char('.'))
            break;
        C = QLatin1Char('_');
    }
    if (Safe.isEmpty())
        return QStringLiteral("_");
    // A cut without an extension to keep may end in a blank: dropped as above.
    Safe = FitFileName(Safe, QString());
    TrimTrailingDotsAndBlanks(Safe);
    return Safe.isEmpty() ? QStringLiteral("_") : Safe;
}

QString NumberedDownloadFileName(const QString &SafeName, int Number)
{
    return FitFileName(SafeName, QStringLiteral(" (%1)").arg(Number));
}

QString DownloadNameKey(const QString &Name)
{
    // Nearly every name is plain ASCII: its key is its lower case, without ICU's round trips.
    const bool Ascii = std::all_of(Name.cbegin(), Name.cend(), [](QChar C) { return C.unicode() < 0x80; });
    if (Ascii)
        return Name.toLower();
    // Canonical caseless matching: decomposed first, so that a letter whose folding only exists
    // for its parts (U+0345 after a precomposed Greek letter) folds like them; full folding, so
    // that "ß" meets "SS" and U+01F0 meets "J" U+030C; then composed again, since folding may
    // leave a decomposed sequence behind.
    UErrorCode Error = U_ZERO_ERROR;
    const UNormalizer2 *Nfd = unorm2_getNFDInstance(&Error);
    const UNormalizer2 *Nfc = unorm2_getNFCInstance(&Error);
    if (U_FAILURE(Error))
        return Name.normalized(QString::NormalizationForm_D).toCaseFolded().normalized(QString::NormalizationForm_C);
    const QString Decomposed = Normalized(Nfd, Name);
    const QString Folded = IcuTransformed(Decomposed, [&](UChar *Out, int32_t Capacity, UErrorCode &FoldError) {
        return u_strFoldCase(Out, Capacity, reinterpret_cast<const UChar *>(Decomposed.constData()),
                             int32_t(Decomposed.size()), U_FOLD_CASE_DEFAULT, &FoldError);
    });
    return Normalized(Nfc, Folded);
}
