// The request path of the HTTP client class, against a local recorder. Input: Referer, Cookie and
// User-Agent fields, the caller's raw header text, and for a POST its content type and data.
// Invariants: when a header that would be sent holds CR, LF or NUL, the send fails with an error
// text and no connection is made; otherwise the exchange succeeds and the header lines on the wire
// are exactly the request's headers, name and value, in order.
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/WireRecorder.h"

#include "platform/core/TextUtils.h"
#include "platform/net/SafeHeaderValue.h"
#include "platform/net/THttpClient.h"
#include "web/uNuvioHTTP.h"

#include <QList>
#include <QPair>

namespace {

using Lines = QList<QPair<QByteArray, QByteArray>>;

// Headers that libcurl writes or manages itself: left out of the comparison on both sides.
bool ManagedByTheLayer(const QByteArray &Name)
{
    static const QByteArrayList managed = {"host", "content-length", "transfer-encoding", "connection", "expect",
                                           "accept"};
    return managed.contains(Name.toLower());
}

Lines WireHeaders(const QByteArray &Head)
{
    Lines lines;
    const QList<QByteArray> all = Head.split('\n');
    for (qsizetype i = 1; i < all.size(); ++i) {  // after the request line
        QByteArray line = all[i];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon < 0 ? line : line.left(colon);
        if (!ManagedByTheLayer(name))
            lines.append({name, colon < 0 ? QByteArray("<no colon>") : line.mid(colon + 1).trimmed()});
    }
    return lines;
}

std::string Shown(const Lines &List)
{
    std::string out;
    for (const auto &l : List)
        out += ::Shown(QString::fromLatin1(l.first)) + ": " + ::Shown(QString::fromLatin1(l.second)) + "\n";
    return out;
}

WireRecorder *Recorder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("no_proxy", "*");
    qputenv("NO_PROXY", "*");
    static WireRecorder recorder;
    Recorder = &recorder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzedDataProvider input(Data, Size);
    TNuvioHTTP http;
    http.URL = QStringLiteral("http://127.0.0.1:%1/fuzz").arg(Recorder->Port());
    http.Referer = ConsumeText(input);
    http.Cookie = ConsumeText(input);
    http.UserAgent = ConsumeText(input);
    http.Headers->SetRawWideHeaders(ConsumeText(input));
    const bool post = input.ConsumeBool();
    const QString contentType = post ? ConsumeText(input) : QString();
    const QString postData = post ? RemainingText(input) : QString();

    const int connectionsBefore = Recorder->Connections();
    THTTPResult result;
    if (post)
        http.Post(postData, contentType, result);
    else
        http.Get(result);

    // The send must fail when the collection as the exchange left it, or a POST's content type,
    // holds a line break or NUL (a collection's Content-Type counts even though the POST's replaces
    // it: the caller's header text was bad).
    bool safe = !post || IsSafeHeaderValue(TrimWhite(contentType));
    for (const THttpHeaderInfo &h : http.Headers->AllHeaders())
        safe = safe && IsSafeHeaderValue(h.FName) && IsSafeHeaderValue(h.FValue);

    // What the request was to carry: that collection, and for a POST the Content-Type given.
    THttpHeaders expected = *http.Headers;
    if (post)
        expected.SetValue(QStringLiteral("Content-Type"), contentType);
    Lines expectedLines;
    for (const THttpHeaderInfo &h : expected.AllHeaders())
        if (!ManagedByTheLayer(h.FName.toUtf8()))
            expectedLines.append({h.FName.toUtf8(), h.FValue.toUtf8()});
    // The layer's own agent text goes before the request's headers.
    if (!expected.Exists(QStringLiteral("User-Agent")))
        expectedLines.prepend({"User-Agent", THttpClient::DefaultUserAgent.toUtf8()});

    if (!safe) {
        FUZZ_CHECK(!result.ErrStr.isEmpty(), "a header with a line break or NUL did not fail the send");
        FUZZ_CHECK(Recorder->Connections() == connectionsBefore, "a refused request reached the server");
        return 0;
    }
    FUZZ_CHECK(result.ErrStr.isEmpty() && result.StatusCode == 200, "the exchange failed: " + ::Shown(result.ErrStr));
    FUZZ_CHECK(Recorder->Connections() == connectionsBefore + 1, "no request reached the server");
    const Lines wire = WireHeaders(Recorder->LastHead());
    FUZZ_CHECK(wire == expectedLines, "expected:\n" + Shown(expectedLines) + "on the wire:\n" + Shown(wire));
    return 0;
}
