#pragma once

#include <QString>

// Characters that hide or reorder the text around them: the direction marks, embeddings,
// overrides and isolates (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), the
// line and paragraph separators (U+2028, U+2029: a new paragraph starts a new direction, and a
// one-line view cuts the name there), the zero-width space and word joiners (U+200B, U+2060 to
// U+2064), the deprecated shaping and digit-shape controls (U+206A to U+206F), the byte order
// mark U+FEFF, the soft hyphen U+00AD, the Mongolian vowel separator U+180E, the interlinear
// annotation marks U+FFF9 to U+FFFB and the language tag U+E0001. A name that holds one can read
// as another ("abc" U+202E "txt.exe" shows as "abcexe.txt"). The zero-width joiner and non-joiner
// (U+200D, U+200C), the variation selectors and the tag characters U+E0020 to U+E007F are not
// among them: emoji sequences and Persian or Indic words need them, and they reorder nothing.
bool HidesOrReordersText(char32_t Code);

// Text with every character of HidesOrReordersText, every control character (U+0000 to U+001F,
// U+007F to U+009F) and every unpaired surrogate replaced by Mark, one code unit for one (two
// marks for such a character beyond the BMP), so that it reads as the characters it is made of
// and every other character keeps its place; everything else is kept as it is. A text that holds
// none of them is handed back without a copy.
QString WithHiddenTextShown(const QString &Text, QChar Mark);

// WithHiddenTextShown in place, on Text from the code unit From on: for text gathered into one
// string piece by piece, which would otherwise make a string of its own for each piece. Text is
// written to (and so detached) only when it holds such a character.
void ShowHiddenTextIn(QString &Text, qsizetype From, QChar Mark);
