/*
 * Base64-encodes bytes and breaks the text into 76-character lines joined by CRLF.
 */
#include "platform/text/Base64.h"

namespace {
constexpr qsizetype LineLength = 76;
}

QString EncodeBase64(const QByteArray &Bytes)
{
    const QByteArray encoded = Bytes.toBase64();
    QString text;
    // One CRLF per full line: 100 characters reserve 102.
    text.reserve(encoded.size() + encoded.size() / LineLength * 2);
    for (qsizetype pos = 0; pos < encoded.size(); pos += LineLength) {
        if (pos > 0)
            text += QLatin1String("\r\n");
        text += QLatin1String(encoded.constData() + pos, qMin(LineLength, encoded.size() - pos));
    }
    return text;
}
