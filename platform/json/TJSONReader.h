#pragma once

#include "platform/json/TJSONValue.h"

#include <QByteArray>

#include <memory>

// Reads JSON text (RFC 8259) from UTF-8 bytes into TJSONValue trees.
class TJSONReader
{
public:
    // The value that Utf8 holds, or nullptr unless the bytes hold exactly one valid JSON
    // value with nothing but white space around it. A leading UTF-8 byte order mark is
    // skipped. Never raises for bad input.
    static std::unique_ptr<TJSONValue> Parse(const QByteArray &Utf8);

    TJSONReader() = delete;
};
