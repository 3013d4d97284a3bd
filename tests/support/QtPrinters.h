#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// GoogleTest prints values of these types through these, so that a failed comparison shows text
// instead of a dump of bytes.
inline void PrintTo(const QString &Text, std::ostream *Out)
{
    *Out << '"' << Text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &Bytes, std::ostream *Out)
{
    *Out << "bytes \"" << Bytes.toPercentEncoding(" =;:,/?&<>\"'!#$()*+@[]{}|~^`\\").toStdString() << '"';
}
