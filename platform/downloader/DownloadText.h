#pragma once

#include <QString>
#include <QtGlobal>

// The texts of the downloader's progress notifications and the checks on what it sends.

// The share received, with one decimal, a blank and "%" ("12.3 %"), cut rather than rounded so
// that no notification before the end reads 100 %; empty while the size is unknown (Total <= 0).
QString DownloadPercentText(qint64 Received, qint64 Total);

// The average rate since the start in kilobytes (1024 bytes) per second, with one decimal
// ("12.3 kb/sec").
QString DownloadSpeedText(qint64 Received, qint64 ElapsedMs);

// The estimated time left at the average rate so far, as "hh:mm:ss" (hours grow past two digits
// when they must); empty while the size is unknown or nothing has arrived yet.
QString DownloadRemainingText(qint64 Received, qint64 Total, qint64 ElapsedMs);

// The remaining time while it cannot be told (the transfer has stalled).
inline QString DownloadUnknownTimeText()
{
    return QStringLiteral("--:--:--");
}

// A number of seconds as "hh:mm:ss".
QString DownloadClockText(qint64 Seconds);

// The name under which a file of the folder is kept when Name comes from elsewhere: every "/"
// and every C0 control character becomes "_", so the name can neither leave the folder nor name
// a subfolder; a name that is empty, "." or ".." after that is stored as "_", "_" or "__". The
// downloader applies it to whatever name it is given.
QString ContainedFileName(const QString &Name);

// The longest file name the folder takes, in bytes of UTF-8 (Linux file systems).
constexpr qsizetype MaxFileNameBytes = 255;

// The name under which a file that someone else named (a group member) is stored, so that it
// lands in the folder as a plain file that reads as what it is:
// - "/", C0 and C1 control characters (U+0000 to U+001F, U+007F to U+009F), the characters that
//   hide or reorder text (HidesOrReordersText: U+202E, U+200B and the like) and unpaired
//   surrogates become "_"; everything else stays, the zero-width joiner and non-joiner and the
//   emoji tags among it, so that an emoji sequence or a Persian name is stored as it is;
// - trailing dots and blanks are dropped, then each leading dot becomes "_" (".bashrc" is
//   stored as "_bashrc"), so no hidden start-up file of the user can be replaced; blanks at the
//   start and inside stay;
// - a name with nothing left is "_";
// - a name longer than MaxFileNameBytes is cut, keeping its extension, between two characters as
//   the reader sees them (not between a letter and its accent, nor inside an emoji sequence).
// Cleaning a cleaned name changes nothing.
QString SafeDownloadFileName(const QString &Name);

// SafeName (a name as SafeDownloadFileName gives it) with " (Number)" before its extension,
// shortened like it to fit MaxFileNameBytes: "report (2).pdf".
QString NumberedDownloadFileName(const QString &SafeName, int Number);

// The form under which two file names count as the same one, as a file system that ignores case
// would count them: full case folding (so "ß" and "SS" are one) of the canonical decomposition,
// in Unicode normalisation form C (so U+01F0 and "J" U+030C are one).
QString DownloadNameKey(const QString &Name);
