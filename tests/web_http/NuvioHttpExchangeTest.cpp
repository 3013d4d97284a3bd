// Whole exchanges of the HTTP client class against the local server: what each outcome writes
// into the result record, what it leaves as the caller had it, and the instance's cookie string.
#include "web/uNuvioHTTP.h"

#include "platform/core/Exception.h"
#include "platform/net/THttpClient.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/web_http/NetFailurePrinter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace std::chrono_literals;

namespace {

// A record holding something in every field, to see which fields an exchange writes. No exchange
// here fails for a host name, so HostNotFound stands for the caller's own failure kind.
THTTPResult CallerRecord()
{
    // The fields in order are HTML, Cookie, ErrStr, Failure, Headers, Location, StatusCode and
    // HTMLBytes. A status of -7 and the text "old bytes" are values no exchange produces, so a
    // test can tell a written field from one that was kept.
    return {QStringLiteral("old html"), QStringLiteral("old cookie"), QStringLiteral("old error"),
            TNetFailure::HostNotFound, QStringLiteral("old headers"), QStringLiteral("old location"), -7,
            "old bytes"};
}

// The fields after HTMLBytes and HTML that a failed exchange leaves as the caller had them.
void ExpectCallerFieldsKept(const THTTPResult &Result)
{
    // Only the record's Cookie is checked here; ExpectCaughtFailure checks the instance's own
    // cookie string on its own.
    EXPECT_EQ(Result.Cookie, QStringLiteral("old cookie"));
    EXPECT_EQ(Result.Headers, QStringLiteral("old headers"));
    EXPECT_EQ(Result.Location, QStringLiteral("old location"));
    EXPECT_EQ(Result.StatusCode, -7);
}

// A GET with the cookie string "a=1" into a record that holds something in every field.
THTTPResult GetWithCookie(TNuvioHTTP &Http, const QString &Url)
{
    // Network failures must come back in the record, not as an exception. A throw fails the test
    // through EXPECT_NO_THROW, and the record is then returned as CallerRecord filled it.
    Http.URL = Url;
    Http.Cookie = QStringLiteral("a=1");
    THTTPResult result = CallerRecord();
    // The cookie "a=1" set above lets ExpectCaughtFailure show that any Set-Cookie in a failed
    // answer was not merged.
    EXPECT_NO_THROW(Http.Get(result));
    return result;
}

// A caught failure: the error text with its cause and an empty HTML, the later fields as the
// caller had them, and the instance's cookie string unchanged (the answer's cookies are not
// merged).
void ExpectCaughtFailure(const THTTPResult &Result, const TNuvioHTTP &Http, TNetFailure Cause)
{
    EXPECT_FALSE(Result.ErrStr.isEmpty());
    // Being non-empty is not enough: this comparison proves the exchange wrote its own text over
    // the caller's.
    EXPECT_NE(Result.ErrStr, QStringLiteral("old error"));
    // Streaming ErrStr on a mismatch shows which error text led to the wrong kind.
    EXPECT_EQ(Result.Failure, Cause) << Result.ErrStr.toStdString();
    // HTML is cleared on failure, unlike the fields checked after it.
    EXPECT_EQ(Result.HTML, QString());
    ExpectCallerFieldsKept(Result);
    EXPECT_EQ(Http.Cookie, QStringLiteral("a=1"));
}

const ServerReply::HeaderList Html = {{"Content-Type", "text/html; charset=utf-8"}};

} // namespace

TEST(NuvioHttpExchange, AnAnswerFillsTheRecordAndMergesItsCookies)
{
    // The three cookies exercise each merge rule: b=3 replaces b=2, the past expiry removes gone,
    // and the Domain attribute does not stop n being added.
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Answer(200, "OK",
                                   {{"Content-Type", "text/html; charset=utf-8"},
                                    {"Set-Cookie", "b=3; Path=/"},
                                    {"Set-Cookie", "gone=; expires=Thu, 01 Jan 1970 00:00:00 GMT"},
                                    {"Set-Cookie", "n=new; Domain=.qq.com"}},
                                   "<p>\xE4\xBD\xA0\xE5\xA5\xBD</p>");
    });
    TNuvioHTTP http;
    http.URL = server.Url(QStringLiteral("/list?x=1"));
    http.Referer = QStringLiteral("http://qun.example/group");
    http.Cookie = QStringLiteral("a=1; b=2; gone=x;");
    THTTPResult result = CallerRecord();
    // Called without EXPECT_NO_THROW: if this exchange throws, the test itself fails.
    http.Get(result);

    EXPECT_EQ(result.ErrStr, QString());
    EXPECT_EQ(result.Failure, TNetFailure::None);
    EXPECT_EQ(result.StatusCode, 200);
    EXPECT_EQ(result.HTML, QStringLiteral("<p>你好</p>"));
    EXPECT_EQ(result.HTMLBytes, QByteArray("<p>\xE4\xBD\xA0\xE5\xA5\xBD</p>"));
    EXPECT_EQ(result.Location, QString());
    // Each answer header is kept as "Name:value" with no space after the colon, and the lines are
    // joined by CRLF.
    EXPECT_TRUE(result.Headers.contains(QStringLiteral("\r\nSet-Cookie:b=3; Path=/\r\nSet-Cookie:gone=;")))
        << result.Headers.toStdString();
    // The header text ends with the empty line that closes the header block.
    EXPECT_TRUE(result.Headers.endsWith(QStringLiteral("\r\n\r\n")));
    // Traced merge: "a=1; b=2; gone=x;" keeps a=1, takes b=3, drops gone, then appends n=new; the
    // trailing semicolon does not survive.
    EXPECT_EQ(http.Cookie, QStringLiteral("a=1; b=3; n=new"));
    EXPECT_EQ(result.Cookie, http.Cookie);

    const RecordedRequest sent = server.Requests().value(0);
    EXPECT_EQ(sent.Method, "GET");
    EXPECT_EQ(sent.Target, "/list?x=1");
    EXPECT_EQ(sent.Header("Referer"), "http://qun.example/group");
    // The request carries the cookie string exactly as it was before the exchange, trailing
    // semicolon included.
    EXPECT_EQ(sent.Header("Cookie"), "a=1; b=2; gone=x;");
    EXPECT_EQ(sent.Header("User-Agent"), http.UserAgent.toUtf8());
}

TEST(NuvioHttpExchange, ARedirectionIsTheResultItself)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        // The Location points at port 1 on the loopback address. RequestCount staying at 1 shows
        // the client did not follow the redirect.
        return ServerReply::Answer(302, "Found", {{"Location", "http://127.0.0.1:1/next"}, {"Set-Cookie", "s=1"}},
                                   "see other");
    });
    TNuvioHTTP http;
    http.URL = server.Url();
    THTTPResult result = CallerRecord();
    http.Get(result);
    EXPECT_EQ(result.StatusCode, 302);
    EXPECT_EQ(result.Location, QStringLiteral("http://127.0.0.1:1/next"));
    EXPECT_EQ(result.HTML, QStringLiteral("see other"));
    EXPECT_EQ(result.ErrStr, QString());
    // The instance's cookie string was empty, so the merge yields only the 302's own cookie.
    EXPECT_EQ(http.Cookie, QStringLiteral("s=1"));
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST(NuvioHttpExchange, AnErrorStatusIsAnAnsweredExchange)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Answer(404, "Not Found", {{"Content-Type", "text/plain"}, {"Set-Cookie", "seen=1"}},
                                   "no such page");
    });
    TNuvioHTTP http;
    http.URL = server.Url(QStringLiteral("/missing"));
    http.Cookie = QStringLiteral("a=1");
    THTTPResult result = CallerRecord();
    http.Get(result);
    // A 404 is an answered exchange: no error text and no failure kind, but the status, body and
    // cookies are filled as for a 200.
    EXPECT_EQ(result.ErrStr, QString());
    EXPECT_EQ(result.Failure, TNetFailure::None);
    EXPECT_EQ(result.StatusCode, 404);
    EXPECT_EQ(result.HTML, QStringLiteral("no such page"));
    // "a=1" plus seen=1 gives "a=1; seen=1".
    EXPECT_EQ(result.Cookie, QStringLiteral("a=1; seen=1"));
}

TEST(NuvioHttpExchange, TheContentTypeCharsetWinsOverThePagesMetaCharset)
{
    LocalHttpServer server([](const RecordedRequest &Request, int) {
        // The target picks which body is sent. Both bodies open with a meta tag that names utf-8.
        if (Request.Target == "/declared")
            return ServerReply::Answer(200, "OK", {{"Content-Type", "text/html; charset=GBK"}},
                                       "<meta charset=\"utf-8\">\xD6\xD0\xCE\xC4");
        return ServerReply::Answer(200, "OK", {{"Content-Type", "text/html"}},
                                   "<meta charset=\"utf-8\">\xE4\xB8\xAD\xE6\x96\x87");
    });
    TNuvioHTTP http;
    // One record is reused for both exchanges, so the second Get must overwrite the HTML left by
    // the first.
    THTTPResult result;
    http.URL = server.Url(QStringLiteral("/declared"));
    http.Get(result);
    // The Content-Type charset decides, although the meta tag names another charset.
    EXPECT_EQ(result.HTML, QStringLiteral("<meta charset=\"utf-8\">中文"));
    http.URL = server.Url(QStringLiteral("/meta-only"));
    http.Get(result);
    // With no charset in Content-Type, the expected text matches the meta tag's charset.
    EXPECT_EQ(result.HTML, QStringLiteral("<meta charset=\"utf-8\">中文"));
}

TEST(NuvioHttpExchange, AnUndecodableBodyKeepsItsBytesAndMergesNoCookies)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Answer(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}, {"Set-Cookie", "z=1"}},
                                   "ok \xFF bad");
    });
    TNuvioHTTP http;
    const THTTPResult result = GetWithCookie(http, server.Url());
    // The exchange itself went well: no network cause.
    ExpectCaughtFailure(result, http, TNetFailure::Other);
    // Reading the body came before decoding it.
    EXPECT_EQ(result.HTMLBytes, QByteArray("ok \xFF bad"));
}

TEST(NuvioHttpExchange, ABodyCutShortIsAnError)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        // Content-Length promises 100 bytes, but only the 5 bytes of "short" follow.
        return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nSet-Cookie: z=1\r\n\r\nshort");
    });
    TNuvioHTTP http;
    const THTTPResult result = GetWithCookie(http, server.Url());
    ExpectCaughtFailure(result, http, TNetFailure::Incomplete);
    EXPECT_TRUE(result.ErrStr.startsWith(QStringLiteral("The answer's body is incomplete: "))) << result.ErrStr.toStdString();
    // Unlike the undecodable body, a transfer that failed stores no bytes, so the caller's value
    // stays.
    EXPECT_EQ(result.HTMLBytes, QByteArray("old bytes"));
}

TEST(NuvioHttpExchange, ALateAnswerWithinTheTimeOutCounts)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        ServerReply reply;
        // A one-second pause is well inside the default time-out; Content-Length and Connection:
        // close both mark where the body ends.
        reply.Pause(1s).Send("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate");
        return reply;
    });
    TNuvioHTTP http;
    http.URL = server.Url();
    THTTPResult result;
    http.Get(result);
    EXPECT_EQ(result.ErrStr, QString());
    EXPECT_EQ(result.HTML, QStringLiteral("late"));
}

// The one test in the suite that waits out the class's own 20 s time-out.
TEST(NuvioHttpExchange, AServerThatNeverAnswersTimesOut)
{
    LocalHttpServer server([](const RecordedRequest &, int) { return ServerReply::Silent(); });
    TNuvioHTTP http;
    QElapsedTimer timer;
    timer.start();
    const THTTPResult result = GetWithCookie(http, server.Url());
    // The lower bound sits one second under the 20 s time-out to allow for timer granularity. The
    // upper bound only catches a wait that did not end.
    EXPECT_GE(timer.elapsed(), 19000);
    EXPECT_LT(timer.elapsed(), 60000);
    ExpectCaughtFailure(result, http, TNetFailure::TimedOut);
    EXPECT_TRUE(result.ErrStr.contains(QStringLiteral("timed out"))) << result.ErrStr.toStdString();
    EXPECT_EQ(result.HTMLBytes, QByteArray("old bytes"));
}

// libcurl refuses a header line above its limit of 100 KB with its text for running out of
// memory; the error names the answer's header instead. A line below the limit is read.
TEST(NuvioHttpExchange, AHeaderLineAboveTheLimitIsATooLargeHeader)
{
    // 90 KB is below libcurl's limit, 101 KB is just above it, and 300 KB is far above it.
    for (const int kilobytes : {90, 101, 300}) {
        SCOPED_TRACE(kilobytes);
        // The line is 7 bytes of name plus kilobytes × 1024, e.g. 101 gives 103431 bytes, more
        // than 100 × 1024 = 102400.
        const QByteArray line = "X-Big: " + QByteArray(kilobytes * 1024, 'a');
        LocalHttpServer server([line](const RecordedRequest &, int) {
            return ServerReply::Raw("HTTP/1.1 200 OK\r\n" + line + "\r\nContent-Length: 2\r\n\r\nok");
        });
        TNuvioHTTP http;
        const THTTPResult result = GetWithCookie(http, server.Url());
        // Below the limit the answer must read normally; continue skips the failure checks.
        if (kilobytes < 100) {
            EXPECT_EQ(result.ErrStr, QString());
            EXPECT_EQ(result.HTML, QStringLiteral("ok"));
            continue;
        }
        ExpectCaughtFailure(result, http, TNetFailure::Other);
        EXPECT_EQ(result.ErrStr, QStringLiteral("The answer's header is too large: a header line is longer than 100 KB"));
    }
}

TEST(NuvioHttpExchange, ALoweredTimeOutEndsASilentExchangeSooner)
{
    LocalHttpServer server([](const RecordedRequest &, int) { return ServerReply::Silent(); });
    TNuvioHTTP http;
    // The value is in milliseconds, and the error text below quotes it back.
    http.SetTimeout(1000);
    QElapsedTimer timer;
    timer.start();
    const THTTPResult result = GetWithCookie(http, server.Url());
    // 900 ms allows clock slack under the 1000 ms set. A result under 10 s is far below the 20 s
    // default, which shows the lowered value was used.
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_LT(timer.elapsed(), 10000);
    ExpectCaughtFailure(result, http, TNetFailure::TimedOut);
    EXPECT_EQ(result.ErrStr, QStringLiteral("The request timed out: nothing was sent or received for 1000 ms"));
}

TEST(NuvioHttpExchange, ARefusedConnectionIsAnErrorTextNotAnException)
{
    TNuvioHTTP http;
    // Nothing listens on this port, so the connection is refused straight away rather than timing
    // out.
    const THTTPResult result =
        GetWithCookie(http, QStringLiteral("http://127.0.0.1:%1/").arg(LocalHttpServer::ClosedPort()));
    ExpectCaughtFailure(result, http, TNetFailure::NoConnection);
    EXPECT_EQ(result.HTMLBytes, QByteArray("old bytes"));
}

TEST(NuvioHttpExchange, MalformedAnswersAreErrorTexts)
{
    const struct {
        QByteArray Answer;
        TNetFailure Cause;
    } cases[] = {
        {"SURPRISE\r\n\r\nthis is no HTTP", TNetFailure::Other},
        // The connection closed without a byte of an answer.
        {"", TNetFailure::ConnectionCut},
        // libcurl gives an unreadable chunk size the code of a broken connection.
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nnot a chunk\r\n", TNetFailure::ConnectionCut},
        // The connection closed before the last chunk.
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", TNetFailure::Incomplete},
        {"HTTP/1.1 200 OK\r\nContent-Length: nonsense\r\n\r\nabc", TNetFailure::Other},
        {"HTTP/1.1 200 OK\r\nX-Broken header without a colon\r\n\r\nabc", TNetFailure::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Answer.toStdString());
        // c outlives each server, which ends with its loop iteration, so it is captured by
        // reference.
        LocalHttpServer server([&c](const RecordedRequest &, int) { return ServerReply::Raw(c.Answer); });
        TNuvioHTTP http;
        ExpectCaughtFailure(GetWithCookie(http, server.Url()), http, c.Cause);
    }
}

TEST(NuvioHttpExchange, APostSendsItsDataAsAscii)
{
    LocalHttpServer server;
    TNuvioHTTP http;
    http.URL = server.Url(QStringLiteral("/post"));
    // The caller's own Content-Type line gives way to the one passed to Post.
    http.Headers->SetRawWideHeaders(QStringLiteral("Content-Type: text/xml"));
    THTTPResult result;
    // Three characters in this text are outside ASCII.
    http.Post(QStringLiteral("name=张三&city=Zürich"), QStringLiteral("application/x-www-form-urlencoded"), result);
    EXPECT_EQ(result.ErrStr, QString());
    const RecordedRequest sent = server.Requests().value(0);
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Body, "name=??&city=Z?rich");
    EXPECT_EQ(sent.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The count proves the caller's text/xml line was replaced, not sent alongside.
    EXPECT_EQ(sent.HeaderCount("Content-Type"), 1);
    EXPECT_EQ(sent.Header("Content-Length"), "19");
}

TEST(NuvioHttpExchange, OnlyHeadersWithAValueReachTheServer)
{
    LocalHttpServer server;
    TNuvioHTTP http;
    http.URL = server.Url();
    // With UserAgent empty, the class sets no agent of its own.
    http.UserAgent.clear();
    http.Headers->SetRawWideHeaders(
        QStringLiteral("X-Empty: \r\nX-Token: abc\r\nReferer: stale\r\nCookie: stale\r\nX-Blank:\t \r\n"));
    THTTPResult result;
    http.Get(result);
    const RecordedRequest sent = server.Requests().value(0);
    EXPECT_EQ(sent.Header("X-Token"), "abc");
    for (const char *absent : {"X-Empty", "X-Blank", "Referer", "Cookie"})
        EXPECT_FALSE(sent.HasHeader(absent)) << absent;
    // With no User-Agent of the class's own, the layer's agent text goes out.
    EXPECT_EQ(sent.Header("User-Agent"), THttpClient::DefaultUserAgent.toUtf8());
    // What FillHeader left stays in the collection for the next exchange.
    ASSERT_EQ(http.Headers->AllHeaders().size(), 1);
    // FillHeader removed the other lines from the collection itself, not from a copy.
    EXPECT_EQ(http.Headers->AllHeaders()[0].FName, QStringLiteral("X-Token"));
}

TEST(NuvioHttpExchange, AnAddressTheLayerCannotTakeRaisesAndLeavesTheRecord)
{
    TNuvioHTTP http;
    // Text that is no URL, a scheme the layer does not take, and an empty URL.
    for (const QString &url : {QStringLiteral("not an address"), QStringLiteral("ftp://127.0.0.1/"), QString()}) {
        SCOPED_TRACE(url.toStdString());
        http.URL = url;
        THTTPResult result = CallerRecord();
        try {
            http.Get(result);
            // Reports a missing raise but goes on, so the record is still checked.
            ADD_FAILURE() << "Get did not raise";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Invalid address"))) << e.Message().toStdString();
        }
        // Post raises for the same addresses as Get.
        EXPECT_THROW(http.Post(QStringLiteral("a=1"), QStringLiteral("text/plain"), result), Exception);
        // The raise comes before anything is written, so every field is still as CallerRecord
        // filled it.
        EXPECT_EQ(result.HTML, QStringLiteral("old html"));
        EXPECT_EQ(result.ErrStr, QStringLiteral("old error"));
        EXPECT_EQ(result.Failure, TNetFailure::HostNotFound);
        EXPECT_EQ(result.HTMLBytes, QByteArray("old bytes"));
        ExpectCallerFieldsKept(result);
    }
}
