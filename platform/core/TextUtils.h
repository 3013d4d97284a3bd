#pragma once

#include <QString>
#include <QStringList>

// The text with every character up to U+0020 (blanks, tabs, line breaks, other control
// characters) removed at both ends.
QString TrimWhite(const QString &Text);

// The lines of a text the way a string list takes them: breaks are CRLF, LF or CR; a break at the
// very end adds no empty line, and an empty text gives no lines.
QStringList SplitLines(const QString &Text);

// Where to cut Text so that its start ends at or before Position between two characters as the
// reader sees them (grapheme clusters): no emoji sequence, flag or surrogate pair is broken and no
// letter loses its combining marks. When the first such character alone reaches past Position
// (a letter under dozens of marks), the cut falls between two code points at or before it.
// Position must lie within the text.
qsizetype GraphemeCutAt(const QString &Text, qsizetype Position);
