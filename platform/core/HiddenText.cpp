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

// The character at Index is shown as it is; Units is set to the code units it takes (2 for a
// pair, else 1: an unpaired surrogate is one unit that is never shown).
bool ShownAt(const QChar *Text, qsizetype Size, qsizetype Index, qsizetype &Units)
{
    const char16_t Unit = Text[Index].unicode();
    Units = 1;
    if (PlainlyShown(Unit))
        return true;
    if (QChar::isHighSurrogate(Unit) && Index + 1 < Size && Text[Index + 1].isLowSurrogate()) {
        Units = 2;
        return !HidesOrReordersText(QChar::surrogateToUcs4(Unit, Text[Index + 1].unicode()));
    }
    return Unit > 0x9F && !QChar::isSurrogate(Unit) && !HidesOrReordersText(Unit);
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
    case 0xE0001: // language tag (deprecated; the emoji tags U+E0020 to U+E007F are not)
        return true;
    default:
        break;
    }
    return (Code >= 0x202A && Code <= 0x202E)  // embeddings, pop, overrides
        || (Code >= 0x2060 && Code <= 0x2064)  // word joiner, invisible operators
        || (Code >= 0x2066 && Code <= 0x2069)  // isolates
        || (Code >= 0x206A && Code <= 0x206F)  // symmetric swapping, Arabic shaping, digit shapes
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
    qsizetype Step = 1;
    while (First < Size && ShownAt(Units, Size, First, Step))
        First += Step;
    if (First == Size)
        return Text;

    // Unit for unit, so that every other character keeps its place (a search highlight drawn on
    // the shown text lands where the match is): a hidden character beyond the BMP is two marks.
    QString Result = Text;
    for (qsizetype I = First; I < Size; I += Step) {
        if (!ShownAt(Units, Size, I, Step))
            for (qsizetype K = 0; K < Step; ++K)
                Result[I + K] = Mark;
    }
    return Result;
}
