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

// A number of seconds as "hh:mm:ss".
QString DownloadClockText(qint64 Seconds);

// A text that would end a request header line early or start another one: it holds a carriage
// return, a line feed or a NUL.
bool BreaksHeaderLine(const QString &Text);

// The name under which a file named Name is stored in its folder: every "/" and every control
// character becomes "_", so the name can neither leave the folder nor name a subfolder; a name
// that is empty, "." or ".." after that is stored as "_", "_" or "__".
QString SafeDownloadFileName(const QString &Name);
