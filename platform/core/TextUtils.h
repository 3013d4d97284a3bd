#pragma once

#include <QString>
#include <QStringList>

// The text with every character up to U+0020 (blanks, tabs, line breaks, other control
// characters) removed at both ends.
QString TrimWhite(const QString &Text);

// The lines of a text the way a string list takes them: breaks are CRLF, LF or CR; a break at the
// very end adds no empty line, and an empty text gives no lines.
QStringList SplitLines(const QString &Text);
