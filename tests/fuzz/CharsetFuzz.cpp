// Charset detection and answer decoding. Input: a Content-Type value (either one that declares a
// known charset or a random text), then the body bytes.
// Invariants: neither routine raises anything but the platform's exceptions; a charset name comes
// back lower-cased and without ";"; a charset declared by the Content-Type decides the decoding,
// whatever the page says.
#include "tests/fuzz/FuzzCheck.h"

#include "platform/core/Exception.h"
#include "web/uNuvioHTTP.h"

#include <optional>

namespace {

// The text, or nothing when decoding raised the platform's exception (any other escapes).
template <typename Decode>
std::optional<QString> Decoded(Decode &&Action)
{
    try {
        return Action();
    } catch (const Exception &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzedDataProvider input(Data, Size);
    static const char *const declared[] = {"utf-8", "gbk", "gb2312", "GB18030", "big5", "iso-8859-1",
                                           "windows-1252", "us-ascii", "utf-16", "shift_jis", "koi8-r"};
    const bool known = input.ConsumeBool();
    const QString charset = known ? QString::fromLatin1(input.PickValueInArray(declared)) : QString();
    const QString contentType = known ? QStringLiteral("text/html; charset=") + charset : ConsumeText(input);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray body(rest.data(), qsizetype(rest.size()));

    const TNuvioHTTP http;
    for (const QString &text : {contentType, QString::fromLatin1(body)}) {
        const QString name = http.GetCharSet(text);
        FUZZ_CHECK(!name.contains(u';'), "charset " + Shown(name) + " of " + Shown(text));
        FUZZ_CHECK(name == name.toLower(), "charset " + Shown(name) + " of " + Shown(text));
    }

    const std::optional<QString> page = Decoded([&] { return http.GetHTMLAsText(body, contentType); });
    if (known) {
        const std::optional<QString> plain = Decoded([&] { return http.GetEncoding(charset)->GetString(body); });
        FUZZ_CHECK(page == plain, "declared " + Shown(charset) + ": the page's own charset changed the decoding");
    }
    return 0;
}
