#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The common base of every exception that our own code and our platform layers raise.
// Code that must go on after an expected failure catches `Exception` and keeps its
// `Message()` as text; anything else (std::bad_alloc, ...) passes through.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message)
        : FMessage(message), FUtf8(message.toUtf8())
    {
    }

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A value that does not convert to the type asked for ("'x' is not a valid integer value").
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
