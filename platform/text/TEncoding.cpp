/*
 * Converts between bytes and text in a Windows-numbered code page through ICU converters.
 * GetEncoding maps the number to an ICU converter name, from the ExtraConverters table or a probed
 * "windows-<number>" alias, and the encoding keeps only that name. Each GetString or GetBytes call
 * opens a fresh converter, grows its output buffer until ICU stops reporting overflow, and trims
 * it to what was written. Decoding raises on bad bytes for UTF-8 and replaces them otherwise;
 * encoding substitutes characters the code page lacks.
 */
#include "platform/text/TEncoding.h"

#include "platform/text/EEncodingError.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <array>
#include <utility>

namespace {

constexpr int Utf8CodePage = 65001;
constexpr int AsciiCodePage = 20127;

struct CodePageName
{
    int CodePage;
    const char *Converter;
};

// Code pages whose ICU converter has no "windows-<number>" alias. The IBM EBCDIC code pages that
// Windows numbers 20xxx are IBM's xxx.
constexpr std::array ExtraConverters = {
    CodePageName{37, "ibm-37"},       CodePageName{500, "ibm-500"},     CodePageName{860, "ibm-860"},
    CodePageName{863, "ibm-863"},     CodePageName{864, "ibm-864"},     CodePageName{865, "ibm-865"},
    CodePageName{870, "ibm-870"},     CodePageName{875, "ibm-875"},     CodePageName{1026, "ibm-1026"},
    CodePageName{1047, "ibm-1047"},   CodePageName{1140, "ibm-1140"},   CodePageName{1141, "ibm-1141"},
    CodePageName{1142, "ibm-1142"},   CodePageName{1143, "ibm-1143"},   CodePageName{1144, "ibm-1144"},
    CodePageName{1145, "ibm-1145"},   CodePageName{1146, "ibm-1146"},   CodePageName{1147, "ibm-1147"},
    CodePageName{1148, "ibm-1148"},   CodePageName{1149, "ibm-1149"},   CodePageName{12000, "UTF-32LE"},
    CodePageName{12001, "UTF-32BE"},  CodePageName{20273, "ibm-273"},   CodePageName{20277, "ibm-277"},
    CodePageName{20278, "ibm-278"},   CodePageName{20280, "ibm-280"},   CodePageName{20284, "ibm-284"},
    CodePageName{20285, "ibm-285"},   CodePageName{20290, "ibm-290"},   CodePageName{20297, "ibm-297"},
    CodePageName{20420, "ibm-420"},   CodePageName{20424, "ibm-424"},   CodePageName{20838, "ibm-838"},
    CodePageName{20871, "ibm-871"},   CodePageName{20936, "GB2312"},    CodePageName{21025, "ibm-1025"},
    CodePageName{28591, "ISO-8859-1"}, CodePageName{38598, "ISO-8859-8-I"},
    CodePageName{50220, "ISO-2022-JP"}, CodePageName{50221, "ISO-2022-JP"}, CodePageName{50222, "ISO-2022-JP"},
    CodePageName{50225, "ISO-2022-KR"}, CodePageName{50227, "ISO-2022-CN"}, CodePageName{51932, "EUC-JP"},
    CodePageName{51936, "EUC-CN"},    CodePageName{52936, "HZ-GB-2312"},
};

struct ConverterCloser
{
    void operator()(UConverter *Converter) const { ucnv_close(Converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Null when ICU has no converter of that name; otherwise the pointer closes it when dropped.
ConverterPtr OpenConverter(const std::string &Name)
{
    UErrorCode err = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(Name.c_str(), &err));
    if (U_FAILURE(err))
        return nullptr;
    return converter;
}

// The ICU converter name of a Windows code page; empty when ICU has none.
std::string ConverterNameOf(int CodePage)
{
    for (const CodePageName &c : ExtraConverters)
        if (c.CodePage == CodePage)
            return c.Converter;
    // ICU carries "windows-<number>" aliases for the Windows code pages it knows.
    std::string name = "windows-" + std::to_string(CodePage);
    // The alias is checked by opening a converter, which is closed again at once.
    return OpenConverter(name) ? name : std::string();
}

// Puts U+FFFD for every byte sequence the code page cannot map. ICU's own substitute would write
// U+001A for some single-byte code pages; one replacement character for all is easier to spot.
void U_CALLCONV ReplaceUndecodable(const void *, UConverterToUnicodeArgs *Args, const char *, int32_t,
                                   UConverterCallbackReason Reason, UErrorCode *Err)
{
    if (Reason > UCNV_IRREGULAR)
        return; // reset, close or clone: nothing to write
    *Err = U_ZERO_ERROR;
    // Clearing the error marks the bad sequence as handled, so the conversion goes on after one
    // U+FFFD.
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(Args, &replacement, 1, 0, Err);
}

// The code pages for which GetBytes leaves ICU's own substitution characters in place instead of
// "?".
bool IsUnicodeForm(int CodePage)
{
    switch (CodePage) {
    case 1200: case 1201: case 12000: case 12001: case 65000: case Utf8CodePage:
        return true;
    default:
        return false;
    }
}

EEncodingError Unavailable(int CodePage)
{
    return EEncodingError(QStringLiteral("Code page %1 is not available on this system").arg(CodePage));
}

// A converter for a conversion of its own: converters keep state, so none is shared.
ConverterPtr OpenOrRaise(const std::string &Name, int CodePage)
{
    ConverterPtr converter = OpenConverter(Name);
    if (!converter)
        throw Unavailable(CodePage);
    return converter;
}

} // namespace

// Strict decoding is chosen for UTF-8 alone; every other code page decodes with replacements.
TEncoding::TEncoding(int CodePage, std::string ConverterName)
    : FCodePage(CodePage)
    , FConverterName(std::move(ConverterName))
    , FStrict(CodePage == Utf8CodePage)
    , FUnicodeForm(IsUnicodeForm(CodePage))
{
}

std::unique_ptr<TEncoding> TEncoding::GetEncoding(int CodePage)
{
    // 0 stands for the ANSI code page; the error still names the number as given, so a failing
    // GetEncoding(0) reports code page 0.
    const int page = CodePage == 0 ? AnsiCodePage : CodePage;
    // Numbers outside 1 to 65535 are refused without asking ICU.
    std::string name = page > 0 && page <= 0xFFFF ? ConverterNameOf(page) : std::string();
    // The converter is opened here only to prove it can be; conversions open their own.
    if (name.empty() || !OpenConverter(name))
        throw Unavailable(CodePage);
    return std::unique_ptr<TEncoding>(new TEncoding(page, std::move(name)));
}

const TEncoding &TEncoding::ANSI()
{
    // Built on first use; if GetEncoding raises, the static stays unbuilt and the next call tries
    // again.
    static const std::unique_ptr<TEncoding> encoding = GetEncoding(AnsiCodePage);
    return *encoding;
}

const TEncoding &TEncoding::ASCII()
{
    static const std::unique_ptr<TEncoding> encoding = GetEncoding(AsciiCodePage);
    return *encoding;
}

const TEncoding &TEncoding::UTF8()
{
    static const std::unique_ptr<TEncoding> encoding = GetEncoding(Utf8CodePage);
    return *encoding;
}

QString TEncoding::GetString(const QByteArray &Bytes) const
{
    if (Bytes.isEmpty())
        return {};
    // A new converter per call keeps concurrent decodes on one TEncoding apart, since converters
    // carry state.
    ConverterPtr converter = OpenOrRaise(FConverterName, FCodePage);
    UErrorCode err = U_ZERO_ERROR;
    if (FStrict)
        ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    else
        ucnv_setToUCallBack(converter.get(), ReplaceUndecodable, nullptr, nullptr, nullptr, &err);

    const char *source = Bytes.constData();
    const char *const sourceEnd = source + Bytes.size();
    // Room for one UTF-16 unit per byte plus 16; on overflow it doubles, e.g. 10 bytes get 26
    // units, then 52.
    QString text(Bytes.size() + 16, Qt::Uninitialized);
    qsizetype written = 0;
    for (;;) {
        // Pointers are rebuilt each pass because resize may move the buffer; source and the
        // converter's state carry over, so conversion resumes where it stopped.
        UChar *target = reinterpret_cast<UChar *>(text.data()) + written;
        UChar *const targetEnd = reinterpret_cast<UChar *>(text.data()) + text.size();
        err = U_ZERO_ERROR;
        // Flush is true: all input is present, so a sequence cut off at the end counts as bad
        // instead of waiting for more bytes.
        ucnv_toUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &err);
        written = target - reinterpret_cast<UChar *>(text.data());
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            text.resize(text.size() * 2);
            continue;
        }
        if (U_FAILURE(err)) {
            char bad[32];
            int8_t badLength = sizeof bad;
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_getInvalidChars(converter.get(), bad, &badLength, &ignored);
            // source has moved past the bad bytes, so their length is taken back: with source 5
            // bytes in and a 2-byte bad sequence, the offset is 3.
            const qsizetype offset = (source - Bytes.constData()) - (U_SUCCESS(ignored) ? badLength : 0);
            throw EEncodingError(QStringLiteral("Invalid byte sequence for code page %1 at byte %2")
                                     .arg(FCodePage)
                                     .arg(offset));
        }
        break;
    }
    text.truncate(written);
    return text;
}

QByteArray TEncoding::GetBytes(const QString &Text) const
{
    if (Text.isEmpty())
        return {};
    ConverterPtr converter = OpenOrRaise(FConverterName, FCodePage);
    UErrorCode err = U_ZERO_ERROR;
    // "?" replaces what the code page cannot hold; the Unicode forms keep ICU's default
    // substitute.
    if (!FUnicodeForm)
        ucnv_setSubstChars(converter.get(), "?", 1, &err);
    err = U_ZERO_ERROR;
    // With SUBSTITUTE, unmappable characters become the substitute instead of failing, so the
    // throw below is left for other ICU failures.
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);

    const UChar *source = reinterpret_cast<const UChar *>(Text.constData());
    const UChar *const sourceEnd = source + Text.size();
    // Two bytes per UTF-16 unit plus 16 to start; doubled on each overflow.
    QByteArray bytes(Text.size() * 2 + 16, Qt::Uninitialized);
    qsizetype written = 0;
    for (;;) {
        char *target = bytes.data() + written;
        char *const targetEnd = bytes.data() + bytes.size();
        err = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, targetEnd, &source, sourceEnd, nullptr, true, &err);
        written = target - bytes.data();
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            bytes.resize(bytes.size() * 2);
            continue;
        }
        if (U_FAILURE(err))
            throw EEncodingError(QStringLiteral("Text cannot be encoded in code page %1").arg(FCodePage));
        break;
    }
    bytes.truncate(written);
    return bytes;
}
