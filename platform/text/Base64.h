#pragma once

#include <QByteArray>
#include <QString>

// Standard Base64 ("=" fill) of the bytes, broken into lines of 76 characters separated by CRLF,
// the MIME line length; no line break after the last line.
QString EncodeBase64(const QByteArray &Bytes);
