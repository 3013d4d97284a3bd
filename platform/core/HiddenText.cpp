#include "platform/core/HiddenText.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Printable ASCII and everything from U+2070 up to the surrogates (CJK included) is shown as it
// is: the common case, decided with two comparisons and no branch.
bool PlainlyShown(char16_t Unit)
{
    return (char16_t(Unit - 0x20) < 0x7F - 0x20) | (char16_t(Unit - 0x2070) < 0xD800 - 0x2070);
}

// Every unit of the text is PlainlyShown. Eight units at a time where the processor has SSE2 (all
// of x86-64): the copy of many file names and the keyword filter's first keystroke ask it of every
// name, and the compiler does not vectorise the plain loop at the optimisation level we build with.
bool AllPlainlyShown(const QChar *Units, qsizetype Size)
{
    qsizetype I = 0;
#if defined(__SSE2__)
    // SSE2 has no unsigned 16-bit comparison; a saturating subtraction that leaves 0 says "at
    // most", so Unit - Base <= Span is tested as (Unit - Base) -sat Span == 0.
    const __m128i AsciiBase = _mm_set1_epi16(0x20);
    const __m128i AsciiSpan = _mm_set1_epi16(0x7E - 0x20);
    const __m128i WideBase = _mm_set1_epi16(0x2070);
    const __m128i WideSpan = _mm_set1_epi16(short(0xD7FF - 0x2070));
    const __m128i Zero = _mm_setzero_si128();
    for (; I + 8 <= Size; I += 8) {
        const __m128i Unit = _mm_loadu_si128(reinterpret_cast<const __m128i *>(Units + I));
        const __m128i Ascii = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(Unit, AsciiBase), AsciiSpan), Zero);
        const __m128i Wide = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(Unit, WideBase), WideSpan), Zero);
        if (_mm_movemask_epi8(_mm_or_si128(Ascii, Wide)) != 0xFFFF)
            return false;
    }
#endif
    bool Plain = true;
    for (; I < Size; ++I)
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

namespace {

// The first unit from which Units is not shown as it is; Size when it all is.
qsizetype FirstHidden(const QChar *Units, qsizetype Size)
{
    // Most texts hold none of these: one pass that the compiler can vectorise says so.
    if (AllPlainlyShown(Units, Size))
        return Size;
    qsizetype First = 0;
    qsizetype Step = 1;
    while (First < Size && ShownAt(Units, Size, First, Step))
        First += Step;
    return First;
}

// Marks every hidden character from First on, unit for unit, so that every other character keeps
// its place (a search highlight drawn on the shown text lands where the match is): a hidden
// character beyond the BMP is two marks.
void MarkHidden(QChar *Units, qsizetype Size, qsizetype First, QChar Mark)
{
    qsizetype Step = 1;
    for (qsizetype I = First; I < Size; I += Step) {
        if (!ShownAt(Units, Size, I, Step))
            for (qsizetype K = 0; K < Step; ++K)
                Units[I + K] = Mark;
    }
}

} // namespace

QString WithHiddenTextShown(const QString &Text, QChar Mark)
{
    // A text that holds none is handed back without a copy.
    QString Shown = Text;
    ShowHiddenTextIn(Shown, 0, Mark);
    return Shown;
}

void ShowHiddenTextIn(QString &Text, qsizetype From, QChar Mark)
{
    const qsizetype Size = Text.size() - From;
    const qsizetype First = FirstHidden(Text.constData() + From, Size);
    if (First < Size)
        MarkHidden(Text.data() + From, Size, First, Mark);
}
