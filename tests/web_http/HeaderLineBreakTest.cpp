// A header value that holds CR, LF or NUL would end its line on the wire and write header lines of
// its own (or end the header block early). Whichever way it comes in, the send fails with an error
// text naming the header, and nothing reaches the server.
#include "web/uNuvioHTTP.h"

#include "platform/net/SafeHeaderValue.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/web_http/NetFailurePrinter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One way a bad value reaches the request: Set plants it on the client, Header is the name the
// error text must mention, and Post makes the case call Post with a content type that carries the
// break itself instead of calling Get.
struct InjectionCase
{
    const char *Why;
    const char *Header;  // the header the error text must name
    std::function<void(TNuvioHTTP &)> Set;
    bool Post = false;
};

// The NUL is added as a QChar because fromLatin1 on a C string would stop at an embedded NUL.
QString WithNul(const char *Before, const char *After)
{
    return QString::fromLatin1(Before) + QChar(u'\0') + QString::fromLatin1(After);
}

} // namespace

TEST(HeaderLineBreaks, AValueWithALineBreakOrNulFailsTheSendAndNothingIsSent)
{
    // The last case sets nothing through Set; its line break comes through the content type handed
    // to Post below.
    const InjectionCase cases[] = {
        {"a Referer cut at its line feed", "Referer", [](TNuvioHTTP &h) { h.Referer = QStringLiteral("i\nx"); }},
        {"a Cookie that adds a header", "Cookie",
         [](TNuvioHTTP &h) { h.Cookie = QStringLiteral("a=1\r\nX-Evil: 1"); }},
        {"a Referer that ends the header block", "Referer",
         [](TNuvioHTTP &h) { h.Referer = QStringLiteral("r\r\n\r\nX: y"); }},
        {"a User-Agent with a lone CR", "User-Agent",
         [](TNuvioHTTP &h) { h.UserAgent = QStringLiteral("agent\rX-Evil: 1"); }},
        {"a Cookie with a NUL", "Cookie", [](TNuvioHTTP &h) { h.Cookie = WithNul("a=1", "; b=2"); }},
        {"a NUL in the caller's raw header text", "X-Token",
         [](TNuvioHTTP &h) { h.Headers->SetRawWideHeaders(WithNul("X-Token: a", "b\r\n")); }},
        {"a line break put into the collection directly", "X-Custom",
         [](TNuvioHTTP &h) { h.Headers->SetValue(QStringLiteral("X-Custom"), QStringLiteral("v\nX-Evil: 1")); }},
        {"a Post content type with a line break", "Content-Type",
         [](TNuvioHTTP &) {}, true},
    };
    // One server serves every case, so the single request count at the end covers them all.
    LocalHttpServer server;
    for (const InjectionCase &c : cases) {
        SCOPED_TRACE(c.Why);
        TNuvioHTTP http;
        http.URL = server.Url();
        // A valid cookie is set first so the test can see whether a failed send changed it; a case
        // may overwrite it afterwards.
        http.Cookie = QStringLiteral("a=1");
        c.Set(http);
        // Taken after Set, so the check is that the failed send leaves the cookie as the case left
        // it, with nothing merged in.
        const QString cookieBefore = http.Cookie;
        THTTPResult result;
        // A stale value shows whether the failure clears the result rather than leaving earlier
        // content behind.
        result.HTML = QStringLiteral("old html");
        if (c.Post)
            EXPECT_NO_THROW(http.Post(QStringLiteral("x=1"), QStringLiteral("text/plain\r\nX-Evil: 1"), result));
        else
            EXPECT_NO_THROW(http.Get(result));
        EXPECT_TRUE(result.ErrStr.contains(QLatin1String(c.Header))) << result.ErrStr.toStdString();
        EXPECT_TRUE(result.ErrStr.contains(QLatin1String("not sent"))) << result.ErrStr.toStdString();
        // No case reaches the network, so the kind is Other and no status code is ever set.
        EXPECT_EQ(result.Failure, TNetFailure::Other);
        EXPECT_EQ(result.HTML, QString());
        EXPECT_EQ(result.StatusCode, 0);
        EXPECT_EQ(http.Cookie, cookieBefore);
    }
    EXPECT_EQ(server.RequestCount(), 0);
}

// Line breaks only at the start or end are trimmed instead of refused; the recorded request proves
// the trimmed values went out.
TEST(HeaderLineBreaks, LineBreaksAtTheEndsAreTrimmedAndTheRequestGoesOut)
{
    LocalHttpServer server;
    TNuvioHTTP http;
    http.URL = server.Url();
    http.Referer = QStringLiteral("\r\nhttp://qun.example/group\r\n");
    http.Cookie = QStringLiteral("a=1; b=2\n");
    THTTPResult result;
    http.Get(result);
    EXPECT_EQ(result.ErrStr, QString());
    // value(0) gives a default RecordedRequest when nothing arrived, so the header checks fail
    // instead of reading past the list.
    const RecordedRequest sent = server.Requests().value(0);
    EXPECT_EQ(sent.Header("Referer"), "http://qun.example/group");
    EXPECT_EQ(sent.Header("Cookie"), "a=1; b=2");
}

// Only CR, LF and NUL make a value unsafe: an empty value, a tab and characters beyond ASCII all
// pass.
TEST(HeaderLineBreaks, IsSafeHeaderValue)
{
    EXPECT_TRUE(IsSafeHeaderValue(QStringLiteral("a=1; b=\u4e2d")));
    EXPECT_TRUE(IsSafeHeaderValue(QString()));
    EXPECT_TRUE(IsSafeHeaderValue(QStringLiteral("tab\tinside")));
    for (const QString &bad : {QStringLiteral("a\rb"), QStringLiteral("a\nb"), WithNul("a", "b"), QStringLiteral("\n")})
        EXPECT_FALSE(IsSafeHeaderValue(bad)) << bad.toStdString();
}
