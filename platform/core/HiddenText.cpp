#include "platform/core/HiddenText.h"

namespace {

bool Shown(char32_t Code)
{
    return Code >= 0x20 && (Code < 0x7F || Code > 0x9F) && !HidesOrReordersText(Code);
}

// The character at Index and how many UTF-16 units it takes; an unpaired surrogate is one unit
// that is never shown (its code is the surrogate's own, which Shown rejects below).
char32_t CodeAt(const QString &Text, qsizetype Index, qsizetype &Units)
{
    const QChar C = Text[Index];
    if (C.isHighSurrogate() && Index + 1 < Text.size() && Text[Index + 1].isLowSurrogate()) {
        Units = 2;
        return QChar::surrogateToUcs4(C, Text[Index + 1]);
    }
    Units = 1;
    return C.unicode();
}

bool ShownAt(const QString &Text, qsizetype Index, qsizetype &Units)
{
    const char32_t Code = CodeAt(Text, Index, Units);
    return !(Units == 1 && QChar::isSurrogate(Code)) && Shown(Code);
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
    qsizetype First = 0;
    qsizetype Units = 1;
    while (First < Text.size() && ShownAt(Text, First, Units))
        First += Units;
    if (First == Text.size())
        return Text;

    QString Result = Text.left(First);
    Result.reserve(Text.size());
    for (qsizetype I = First; I < Text.size(); I += Units) {
        if (ShownAt(Text, I, Units))
            Result.append(Text.constData() + I, Units);
        else
            Result.append(Mark);
    }
    return Result;
}
