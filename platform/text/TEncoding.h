#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

// A text encoding of one Windows code page, converting between bytes and text with ICU.
//
// UTF-8 decoding is strict: bytes that are not valid UTF-8 raise EEncodingError. Every other code
// page puts U+FFFD for bytes it cannot map and never fails; encoding text puts "?" for characters a
// single- or multi-byte code page cannot hold. A byte-order mark is decoded like any character.
//
// An object holds no converter state of its own (each conversion opens its own converter), so the
// shared objects below serve every thread at once.
class TEncoding
{
public:
    // The code page that code page 0 and ANSI() stand for: GBK, the legacy code page of the
    // Chinese systems our users and the service run on.
    static constexpr int AnsiCodePage = 936;

    virtual ~TEncoding() = default;

    // A new encoding for a Windows code page: 1200/1201 UTF-16 LE/BE, 12000/12001 UTF-32 LE/BE,
    // 65000 UTF-7, 65001 UTF-8, 0 the ANSI code page, any other number that Windows code page.
    // Raises EEncodingError for a code page the system does not have.
    static std::unique_ptr<TEncoding> GetEncoding(int CodePage);

    // Shared encodings, created on first use.
    static const TEncoding &ANSI();
    static const TEncoding &ASCII();
    static const TEncoding &UTF8();

    int CodePage() const { return FCodePage; }

    // Decodes the whole byte array.
    QString GetString(const QByteArray &Bytes) const;
    // Encodes the whole text.
    QByteArray GetBytes(const QString &Text) const;

private:
    TEncoding(int CodePage, std::string ConverterName);

    int FCodePage;
    std::string FConverterName;
    bool FStrict;       // raise on undecodable bytes instead of replacing them
    bool FUnicodeForm;  // a Unicode encoding form: every character encodes, no "?" substitute
};
