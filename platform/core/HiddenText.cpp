#include "platform/core/HiddenText.h"

namespace {

// Printable ASCII and everything from U+2070 up to the surrogates (CJK included) is shown as it
// is: the common case, decided with two comparisons and no branch.
bool PlainlyShown(char16_t Unit)
{
    return (char16_t(Unit - 0x20) < 0x7F - 0x20) | (char16_t(Unit - 0x2070) < 0xD800 - 0x2070);
}

// Every unit of the text is PlainlyShown: one pass without an early exit, which the compiler can
// turn into vector instructions.
bool AllPlainlyShown(const QChar *Units, qsizetype Size)
{
    bool Plain = true;
    for (qsizetype I = 0; I < Size; ++I)
        Plain &= PlainlyShown(Units[I].unicode());
    return Plain;
}

bool Shown(char16_t Unit)
{
    return PlainlyShown(Unit) || (Unit > 0x9F && !QChar::isSurrogate(Unit) && !HidesOrReordersText(Unit));
}

} // namespace

bool HidesOrReordersText(char32_t Code)
{
    switch (Code) {
    case 0x00AD: // soft hyphen
    case 0x061C: // Arabic letter mark
    case 0x180E: // Mongolian vowel separator
    case 0x200B: // zero-width space
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0xFEFF: // zero-width no-break space, byte order mark
        return true;
    default:
        break;
    }
    return (Code >= 0x202A && Code <= 0x202E)  // embeddings, pop, overrides
        || (Code >= 0x2060 && Code <= 0x206F)  // word joiner, invisible operators, isolates,
                                               // the deprecated shaping and digit controls
        || (Code >= 0xFFF9 && Code <= 0xFFFB); // interlinear annotation
}

QString WithHiddenTextShown(const QString &Text, QChar Mark)
{
    // Most texts hold none of these: they are handed back without a copy.
    const qsizetype Size = Text.size();
    const QChar *Units = Text.constData();
    if (AllPlainlyShown(Units, Size))
        return Text;
    qsizetype First = 0;
    for (; First < Size; ++First) {
        const char16_t Unit = Units[First].unicode();
        if (Shown(Unit))
            continue;
        if (!(QChar::isHighSurrogate(Unit) && First + 1 < Size && Units[First + 1].isLowSurrogate()))
            break;
        ++First; // a pair: its characters are all shown
    }
    if (First == Size)
        return Text;

    QString Result = Text;
    for (qsizetype I = First; I < Size; ++I) {
        const char16_t Unit = Result[I].unicode();
        if (Shown(Unit))
            continue;
        if (QChar::isHighSurrogate(Unit) && I + 1 < Size && Result[I + 1].isLowSurrogate())
            ++I;
        else
            Result[I] = Mark;
    }
    return Result;
}
