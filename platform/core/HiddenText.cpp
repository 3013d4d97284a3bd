#include "platform/core/HiddenText.h"

bool HidesOrReordersText(char32_t Code)
{
    switch (Code) {
    case 0x00AD: // soft hyphen
    case 0x061C: // Arabic letter mark
    case 0x180E: // Mongolian vowel separator
    case 0x200B: // zero-width space
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0xFEFF: // zero-width no-break space, byte order mark
        return true;
    default:
        break;
    }
    return (Code >= 0x202A && Code <= 0x202E)  // embeddings, pop, overrides
        || (Code >= 0x2060 && Code <= 0x2064)  // word joiner, invisible operators
        || (Code >= 0x2066 && Code <= 0x2069)  // isolates
        || (Code >= 0xFFF9 && Code <= 0xFFFB); // interlinear annotation
}

QString WithHiddenTextShown(const QString &Text, QChar Mark)
{
    const auto Shown = [](char32_t Code) {
        return Code >= 0x20 && (Code < 0x7F || Code > 0x9F) && !HidesOrReordersText(Code);
    };
    // Most texts hold none of these: they are handed back without a copy.
    qsizetype First = 0;
    for (; First < Text.size(); ++First) {
        const QChar C = Text[First];
        if (C.isSurrogate()) {
            if (!(C.isHighSurrogate() && First + 1 < Text.size() && Text[First + 1].isLowSurrogate()))
                break;
            ++First; // a pair: its characters are all shown
        } else if (!Shown(C.unicode())) {
            break;
        }
    }
    if (First == Text.size())
        return Text;

    QString Result = Text;
    for (qsizetype I = First; I < Result.size(); ++I) {
        const QChar C = Result[I];
        if (C.isHighSurrogate() && I + 1 < Result.size() && Result[I + 1].isLowSurrogate())
            ++I;
        else if (C.isSurrogate() || !Shown(C.unicode()))
            Result[I] = Mark;
    }
    return Result;
}
