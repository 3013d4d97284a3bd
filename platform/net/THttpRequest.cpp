/*
 * Checks and stores a request's method and address: the method must be a run of HTTP token
 * characters, and the address is parsed by libcurl's URL interface, limited to http and https, and
 * kept in the form libcurl puts back together.
 */
#include "platform/net/THttpRequest.h"

#include "platform/net/CurlGlobal.h"
#include "platform/net/EHttpError.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace {

// Deleters that let unique_ptr free the URL handle and libcurl's strings on every throw path.
struct UrlCloser
{
    void operator()(CURLU *Url) const { curl_url_cleanup(Url); }
};
struct CurlStringFree
{
    void operator()(char *Text) const { curl_free(Text); }
};
using CurlString = std::unique_ptr<char, CurlStringFree>;

// UTF-8 with every byte beyond ASCII percent-encoded: the URL parser takes ASCII only, and that is
// how browsers send such characters in a path or query.
QByteArray AsciiAddress(const QString &Address)
{
    QByteArray out;
    // Each UTF-8 byte from 0x80 up has two hex digits, so no padding is needed: "é" becomes
    // "%C3%A9".
    for (const char c : Address.toUtf8()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            out += '%' + QByteArray::number(b, 16).toUpper();
    }
    return out;
}

bool IsTokenChar(QChar c)
{
    static const QString separators = QStringLiteral("()<>@,;:\\\"/[]?={} \t");
    // Controls, the blank and DEL are refused as well as the separators.
    return c.unicode() > 0x20 && c.unicode() < 0x7F && !separators.contains(c);
}

} // namespace

void THttpRequest::SetMethod(const QString &Method)
{
    if (Method.isEmpty() || !std::all_of(Method.begin(), Method.end(), IsTokenChar))
        throw EHttpError(QStringLiteral("Invalid HTTP method \"%1\"").arg(Method));
    FMethod = Method;
}

void THttpRequest::SetUri(const QString &Address)
{
    EnsureCurlGlobalInit();
    const auto invalid = [&Address](const QString &Why) {
        return EHttpError(QStringLiteral("Invalid address \"%1\": %2").arg(Address, Why));
    };
    std::unique_ptr<CURLU, UrlCloser> url(curl_url());
    if (!url)
        throw invalid(QStringLiteral("out of memory"));
    const CURLUcode rc = curl_url_set(url.get(), CURLUPART_URL, AsciiAddress(Address).constData(), 0);
    if (rc != CURLUE_OK)
        throw invalid(QString::fromUtf8(curl_url_strerror(rc)));

    char *part = nullptr;
    // Without a scheme the part stays null, which reads as empty text and fails the check below.
    curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0);
    const CurlString scheme(part);
    const QString schemeText = QString::fromUtf8(scheme.get()).toLower();
    if (schemeText != u"http" && schemeText != u"https")
        throw invalid(QStringLiteral("only http and https addresses are supported"));

    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &part, 0) != CURLUE_OK || !part)
        throw invalid(QStringLiteral("the address cannot be put together again"));
    const CurlString whole(part);
    // Stored last, so a failing call leaves the previous address in place.
    FUri = QString::fromUtf8(whole.get());
}
