/*
 * Trims, splits into lines and finds grapheme-safe cut points, all by code-unit index, without
 * changing the input.
 */
#include "platform/core/TextUtils.h"

#include <QTextBoundaryFinder>

QString TrimWhite(const QString &Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    // Both loops stop at the other index, so an all-blank text yields an empty string.
    while (begin < end && Text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && Text[end - 1].unicode() <= 0x20)
        --end;
    return Text.mid(begin, end - begin);
}

QStringList SplitLines(const QString &Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(Text.mid(start, i - start));
        // CR followed by LF is one break: skipping the LF keeps "a\r\nb" at two lines.
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A break at the very end leaves start at the size, so no empty last line is added.
    if (start < Text.size())
        lines.append(Text.mid(start));
    return lines;
}

qsizetype GraphemeCutAt(const QString &Text, qsizetype Position)
{
    // The ends of the text are boundaries; no finder is needed for them.
    if (Position <= 0 || Position >= Text.size())
        return Position;
    QTextBoundaryFinder Graphemes(QTextBoundaryFinder::Grapheme, Text);
    Graphemes.setPosition(Position);
    if (Graphemes.isAtBoundary())
        return Position;
    // Boundary 0 means the first cluster alone passes Position; the cut then steps back one unit
    // only to keep a surrogate pair whole.
    const qsizetype Boundary = Graphemes.toPreviousBoundary();
    if (Boundary > 0)
        return Boundary;
    return Text[Position - 1].isHighSurrogate() ? Position - 1 : Position;
}
