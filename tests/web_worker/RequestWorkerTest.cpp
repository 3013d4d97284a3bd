#include "platform/core/Exception.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/web_http/NetFailurePrinter.h"
#include "tests/web_worker/QStringPrinter.h"
#include "web/uFunction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>

namespace {

class RequestWorker : public ::testing::Test
{
protected:
    void TearDown() override { SetHTTPClientFactory(nullptr); }
};

ServerReply OkAnswer(const QByteArray &Body, const ServerReply::HeaderList &Headers = {})
{
    return ServerReply::Answer(200, "OK", Headers, Body);
}

// The same answer, sent only after a pause.
ServerReply Delayed(std::chrono::milliseconds Pause, const ServerReply &Answer)
{
    ServerReply Reply;
    Reply.Pause(Pause);
    for (const ServerReply::Step &Step : Answer.Steps())
        Reply.Send(Step.Bytes);
    return Reply;
}

} // namespace

TEST_F(RequestWorker, PostDataChoosesTheMethodAndContentType)
{
    LocalHttpServer Server([](const RecordedRequest &, int Index) {
        return OkAnswer("answer " + QByteArray::number(Index));
    });
    const struct {
        QString PostData;
        QByteArray Method;
        QByteArray ContentType;
    } Cases[] = {
        {QString(), "GET", QByteArray()},
        {QStringLiteral("a=1&b=2"), "POST", "application/x-www-form-urlencoded"},
        {QStringLiteral("line one\r\nline two"), "POST", "text/plain"},
        {QStringLiteral("a line feed alone\nis not a line break"), "POST", "application/x-www-form-urlencoded"},
    };
    int Index = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.PostData.toStdString());
        QString Cookie = QStringLiteral("a=1; b=2");
        THTTPResult Result;
        HTTPGet(Server.Url(QStringLiteral("/cgi-bin/x?y=1")), QStringLiteral("http://example.test/group"),
                C.PostData, Cookie, Result);

        EXPECT_EQ(Result.ErrStr, QString());
        EXPECT_EQ(Result.StatusCode, 200);
        EXPECT_EQ(Result.HTML, QStringLiteral("answer %1").arg(Index));
        EXPECT_EQ(Cookie, QStringLiteral("a=1; b=2"));

        ASSERT_EQ(Server.RequestCount(), Index + 1);
        const RecordedRequest Request = Server.Requests().at(Index);
        EXPECT_EQ(Request.Method, C.Method);
        EXPECT_EQ(Request.Target, "/cgi-bin/x?y=1");
        EXPECT_EQ(Request.Header("Content-Type"), C.ContentType);
        EXPECT_EQ(Request.Body, C.PostData.toUtf8());
        EXPECT_EQ(Request.Header("Referer"), "http://example.test/group");
        EXPECT_EQ(Request.Header("Cookie"), "a=1; b=2");
        ++Index;
    }
}

TEST_F(RequestWorker, ExtraHeaderLinesGoWithTheRequest)
{
    LocalHttpServer Server;
    QString Cookie;
    THTTPResult Result;
    // Blank lines around the text are trimmed away before it is read; an empty line inside
    // it ends it.
    HTTPAction(Server.Url(), QString(), Cookie, QString(),
               QStringLiteral("\r\n X-First: one\r\nX-Second:two\r\n\r\nX-After: never\r\n"), Result);

    ASSERT_EQ(Server.RequestCount(), 1);
    const RecordedRequest Request = Server.Requests().at(0);
    EXPECT_EQ(Request.Header("X-First"), "one");
    EXPECT_EQ(Request.Header("X-Second"), "two");
    EXPECT_FALSE(Request.HasHeader("X-After"));
    EXPECT_FALSE(Request.HasHeader("Cookie")) << "an empty cookie string sends no Cookie header";
}

// Of the caller's result only HTML, ErrStr, Failure and StatusCode change; the cookie string
// comes back merged with what the answer set.
TEST_F(RequestWorker, HandsBackTheMergedCookieAndLeavesTheRestOfTheResult)
{
    LocalHttpServer Server([](const RecordedRequest &, int) {
        return ServerReply::Answer(302, "Found",
                                   {{"Set-Cookie", "b=3; Path=/"}, {"Location", "http://127.0.0.1/elsewhere"}},
                                   "moved");
    });
    QString Cookie = QStringLiteral("a=1; b=2;");
    THTTPResult Result;
    Result.Cookie = QStringLiteral("caller cookie");
    Result.Headers = QStringLiteral("caller headers");
    Result.Location = QStringLiteral("caller location");
    Result.HTMLBytes = QByteArray("caller bytes");
    Result.ErrStr = QStringLiteral("old error");
    Result.Failure = TNetFailure::Other;

    HTTPGet(Server.Url(), QString(), QString(), Cookie, Result);

    EXPECT_EQ(Cookie, QStringLiteral("a=1; b=3"));
    EXPECT_EQ(Result.StatusCode, 302);
    EXPECT_EQ(Result.HTML, QStringLiteral("moved"));
    EXPECT_EQ(Result.ErrStr, QString());
    EXPECT_EQ(Result.Failure, TNetFailure::None);
    EXPECT_EQ(Result.Cookie, QStringLiteral("caller cookie"));
    EXPECT_EQ(Result.Headers, QStringLiteral("caller headers"));
    EXPECT_EQ(Result.Location, QStringLiteral("caller location"));
    EXPECT_EQ(Result.HTMLBytes, QByteArray("caller bytes"));
    EXPECT_EQ(Server.RequestCount(), 1) << "a redirection is not followed";
}

TEST_F(RequestWorker, AnUnreachableHostIsReportedNotRaised)
{
    QString Cookie = QStringLiteral("a=1; b=2");
    THTTPResult Result;
    Result.HTML = QStringLiteral("before");
    Result.StatusCode = 200;

    EXPECT_NO_THROW(HTTPGet(QStringLiteral("http://127.0.0.1:%1/").arg(LocalHttpServer::ClosedPort()), QString(),
                            QString(), Cookie, Result));

    EXPECT_EQ(Result.HTML, QString());
    EXPECT_NE(Result.ErrStr, QString());
    EXPECT_EQ(Result.Failure, TNetFailure::NoConnection);
    EXPECT_EQ(Result.StatusCode, 0) << "the status of a result that no answer filled";
    EXPECT_EQ(Cookie, QStringLiteral("a=1; b=2"));
}

// The worker hands the cause of a failed exchange to the caller beside its text.
TEST_F(RequestWorker, TheCauseOfAFailedExchangeReachesTheCaller)
{
    // The class's 20 s would make the silent case slow.
    SetHTTPClientFactory([] {
        auto Client = std::make_unique<TNuvioHTTP>();
        Client->SetTimeout(1000);
        return Client;
    });
    LocalHttpServer Server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/empty")
            return ServerReply::Raw({});
        if (Request.Target == "/short")
            return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort");
        return ServerReply::Silent();
    });
    const struct {
        const char *Path;
        TNetFailure Cause;
        QString ErrStr; // empty: any
    } Cases[] = {
        {"/empty", TNetFailure::ConnectionCut, QString()},
        {"/short", TNetFailure::Incomplete, QString()},
        {"/silent", TNetFailure::TimedOut, QStringLiteral("The request timed out: nothing was sent or received for 1000 ms")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Path);
        QString Cookie = QStringLiteral("a=1");
        THTTPResult Result;
        HTTPGet(Server.Url(QString::fromLatin1(C.Path)), QString(), QString(), Cookie, Result);
        EXPECT_EQ(Result.Failure, C.Cause) << Result.ErrStr.toStdString();
        EXPECT_NE(Result.ErrStr, QString());
        if (!C.ErrStr.isEmpty()) {
            EXPECT_EQ(Result.ErrStr, C.ErrStr);
        }
        EXPECT_EQ(Result.HTML, QString());
        EXPECT_EQ(Cookie, QStringLiteral("a=1"));
    }
}

// A request that cannot even be built is tried six times in all, then reported.
TEST_F(RequestWorker, AnUnparsableAddressIsTriedSixTimes)
{
    const QString BadAddress = QStringLiteral("http://127.0.0.1:99999999/");

    THTTPActionRec Rec;
    Rec.sURL = BadAddress;
    Rec.sCookie = QStringLiteral("a=1");
    HTTPActionProc(Rec);
    EXPECT_TRUE(Rec.bDone.load());
    EXPECT_EQ(Rec.iTried, 6);
    EXPECT_EQ(Rec.sHTML, QString());
    EXPECT_NE(Rec.sErr, QString());
    EXPECT_EQ(Rec.eFailure, TNetFailure::Other);
    EXPECT_EQ(Rec.iStatusCode, 0);
    EXPECT_EQ(Rec.sCookie, QStringLiteral("a=1"));

    QString Cookie = QStringLiteral("a=1");
    THTTPResult Result;
    HTTPGet(BadAddress, QString(), QStringLiteral("post=1"), Cookie, Result);
    EXPECT_EQ(Result.HTML, QString());
    EXPECT_EQ(Result.ErrStr, Rec.sErr);
    EXPECT_EQ(Result.Failure, TNetFailure::Other);
    EXPECT_EQ(Result.StatusCode, 0);
    EXPECT_EQ(Cookie, QStringLiteral("a=1"));
}

// While a request waits for a slow answer the calling thread keeps handling its events, and a
// request started by one of them runs to its end before the first one returns.
TEST_F(RequestWorker, TheCallingThreadStaysResponsiveAndRequestsNest)
{
    LocalHttpServer Server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/slow")
            return Delayed(std::chrono::milliseconds(1000), OkAnswer("slow"));
        return OkAnswer("fast");
    });

    int Ticks = 0;
    QTimer Ticker;
    QObject::connect(&Ticker, &QTimer::timeout, [&Ticks] { ++Ticks; });
    Ticker.start(20);

    bool OuterReturned = false;
    bool InnerFinishedFirst = false;
    THTTPResult InnerResult;
    QString InnerCookie = QStringLiteral("inner=1");
    QObject Context;
    QTimer::singleShot(150, &Context, [&] {
        HTTPGet(Server.Url(QStringLiteral("/fast")), QString(), QString(), InnerCookie, InnerResult);
        InnerFinishedFirst = !OuterReturned;
    });

    QString Cookie = QStringLiteral("outer=1");
    THTTPResult Result;
    HTTPGet(Server.Url(QStringLiteral("/slow")), QString(), QString(), Cookie, Result);
    OuterReturned = true;

    EXPECT_EQ(Result.HTML, QStringLiteral("slow"));
    EXPECT_EQ(InnerResult.HTML, QStringLiteral("fast"));
    EXPECT_TRUE(InnerFinishedFirst);
    EXPECT_EQ(InnerCookie, QStringLiteral("inner=1"));
    EXPECT_EQ(Cookie, QStringLiteral("outer=1"));
    // About fifty ticks fit into the second the answer takes; a blocked thread gets none.
    EXPECT_GE(Ticks, 10);
}

// Building the client is the one step before the worker's guarded part; when it fails the
// caller must still get an answer instead of waiting for ever.
TEST_F(RequestWorker, AFailureToBuildTheClientEndsTheWaitWithItsText)
{
    const struct {
        THTTPClientFactory Factory;
        QString ErrStr;
    } Cases[] = {
        {[]() -> std::unique_ptr<TNuvioHTTP> { throw Exception(QStringLiteral("no room for a client")); },
         QStringLiteral("no room for a client")},
        {[]() -> std::unique_ptr<TNuvioHTTP> { throw std::bad_alloc(); }, QStringLiteral("std::bad_alloc")},
        {[]() -> std::unique_ptr<TNuvioHTTP> { return nullptr; },
         QStringLiteral("The HTTP client could not be created")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.ErrStr.toStdString());
        SetHTTPClientFactory(C.Factory);
        QString Cookie = QStringLiteral("uin=o0123; skey=abc");
        THTTPResult Result;
        Result.HTML = QStringLiteral("before");
        Result.StatusCode = 200;

        HTTPGet(QStringLiteral("http://127.0.0.1:9/"), QString(), QString(), Cookie, Result);

        EXPECT_EQ(Result.HTML, QString());
        EXPECT_EQ(Result.ErrStr, C.ErrStr);
        EXPECT_EQ(Result.Failure, TNetFailure::Other);
        EXPECT_EQ(Result.StatusCode, -999);
        EXPECT_EQ(Cookie, QStringLiteral("uin=o0123; skey=abc"));
    }
}

// The program's end: every wait, nested ones included, returns at once as a failed request, and
// each worker aborts its exchange instead of holding it until the time-out (20 s).
TEST_F(RequestWorker, AbandoningEndsEveryWaitAndTheWorkersLetGo)
{
    static std::atomic<int> ClientsGone{0};
    struct TCountedClient : TNuvioHTTP
    {
        ~TCountedClient() override { ++ClientsGone; }
    };
    ClientsGone = 0;
    SetHTTPClientFactory([] { return std::make_unique<TCountedClient>(); });
    LocalHttpServer Server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/fast")
            return OkAnswer("fast");
        // Never answers within the test.
        return Delayed(std::chrono::milliseconds(60000), OkAnswer("too late"));
    });

    QElapsedTimer Clock;
    Clock.start();
    qint64 AbandonedAt = -1;
    qint64 InnerReturnedAt = -1;
    THTTPResult InnerResult;
    QString InnerCookie = QStringLiteral("inner=1");
    QObject Context;
    QTimer::singleShot(50, &Context, [&] {
        HTTPGet(Server.Url(QStringLiteral("/silent/inner")), QString(), QString(), InnerCookie, InnerResult);
        InnerReturnedAt = Clock.elapsed();
    });
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, [&] {
        if (Server.RequestCount() < 2 || AbandonedAt >= 0)
            return;
        AbandonedAt = Clock.elapsed();
        AbandonWaitingRequests();
    });
    Poll.start(5);

    QString Cookie = QStringLiteral("outer=1");
    THTTPResult Result;
    HTTPGet(Server.Url(QStringLiteral("/silent/outer")), QString(), QString(), Cookie, Result);
    const qint64 OuterReturnedAt = Clock.elapsed();
    Poll.stop();

    ASSERT_GE(AbandonedAt, 0);
    EXPECT_LT(InnerReturnedAt - AbandonedAt, 500);
    EXPECT_LT(OuterReturnedAt - AbandonedAt, 500);
    for (const THTTPResult *R : {&Result, &InnerResult}) {
        EXPECT_EQ(R->ErrStr, QStringLiteral("The request was abandoned"));
        EXPECT_EQ(R->Failure, TNetFailure::Other);
        EXPECT_EQ(R->HTML, QString());
        EXPECT_EQ(R->StatusCode, -999);
    }
    EXPECT_EQ(Cookie, QStringLiteral("outer=1"));
    EXPECT_EQ(InnerCookie, QStringLiteral("inner=1"));

    // The workers let their exchanges go within about a second.
    QElapsedTimer Wait;
    Wait.start();
    while (ClientsGone < 2 && Wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ClientsGone, 2);
    EXPECT_LT(Wait.elapsed(), 2500);

    // A request sent afterwards runs as usual.
    THTTPResult After;
    QString AfterCookie;
    HTTPGet(Server.Url(QStringLiteral("/fast")), QString(), QString(), AfterCookie, After);
    EXPECT_EQ(After.HTML, QStringLiteral("fast"));
}

// A stop command trips the token of its own request: that wait ends as an abandoned one and its
// worker lets the exchange go, while a request without the token that waits at the same time
// (the one it is nested in, or one nested in it) gets its answer.
TEST_F(RequestWorker, ATrippedTokenEndsOnlyTheWaitOfItsOwnRequest)
{
    static std::atomic<int> ClientsGone{0};
    struct TCountedClient : TNuvioHTTP
    {
        ~TCountedClient() override { ++ClientsGone; }
    };
    SetHTTPClientFactory([] { return std::make_unique<TCountedClient>(); });
    LocalHttpServer Server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/slow")
            return Delayed(std::chrono::milliseconds(700), OkAnswer("slow"));
        // Never answers within the test.
        return Delayed(std::chrono::milliseconds(60000), OkAnswer("too late"));
    });

    const struct {
        const char *What;
        bool OuterHasToken; // else the nested request has it
    } Cases[] = {{"the nested request stopped", false}, {"the outer request stopped", true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        ClientsGone = 0;
        const int RequestsBefore = Server.RequestCount();
        const TAbandonToken Token;
        QElapsedTimer Clock;
        Clock.start();
        struct TCall
        {
            THTTPResult Result;
            QString Cookie;
            qint64 ReturnedAt = -1;
        } Outer{{}, QStringLiteral("outer=1")}, Inner{{}, QStringLiteral("inner=1")};
        const auto Send = [&](TCall &Call, bool WithToken) {
            HTTPGet(Server.Url(WithToken ? QStringLiteral("/silent") : QStringLiteral("/slow")), QString(), QString(),
                    Call.Cookie, Call.Result, WithToken ? Token : TAbandonToken());
            Call.ReturnedAt = Clock.elapsed();
        };
        QObject Context;
        QTimer::singleShot(50, &Context, [&] { Send(Inner, !C.OuterHasToken); });
        qint64 TrippedAt = -1;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, [&] {
            if (Server.RequestCount() - RequestsBefore < 2 || TrippedAt >= 0)
                return;
            TrippedAt = Clock.elapsed();
            Token.Trip();
        });
        Poll.start(5);

        Send(Outer, C.OuterHasToken);
        Poll.stop();

        ASSERT_GE(TrippedAt, 0);
        TCall &Stopped = C.OuterHasToken ? Outer : Inner;
        TCall &Answered = C.OuterHasToken ? Inner : Outer;
        EXPECT_EQ(Stopped.Result.ErrStr, QStringLiteral("The request was abandoned"));
        EXPECT_EQ(Stopped.Result.Failure, TNetFailure::Other);
        EXPECT_EQ(Stopped.Result.HTML, QString());
        EXPECT_EQ(Stopped.Result.StatusCode, -999);
        EXPECT_EQ(Answered.Result.ErrStr, QString());
        EXPECT_EQ(Answered.Result.Failure, TNetFailure::None);
        EXPECT_EQ(Answered.Result.HTML, QStringLiteral("slow"));
        EXPECT_EQ(Answered.Result.StatusCode, 200);
        EXPECT_EQ(Outer.Cookie, QStringLiteral("outer=1"));
        EXPECT_EQ(Inner.Cookie, QStringLiteral("inner=1"));
        // The stopped wait ends at the trip, or, as the outer one, as soon as the nested one
        // returns; the answered one waits for its answer.
        const qint64 StoppedFrom = C.OuterHasToken ? Inner.ReturnedAt : TrippedAt;
        EXPECT_LT(Stopped.ReturnedAt - StoppedFrom, 500);
        EXPECT_GE(Answered.ReturnedAt, 600);
        EXPECT_TRUE(Token.Tripped());

        // Both workers let go: the answered one at its end, the stopped one within about a second.
        QElapsedTimer Wait;
        Wait.start();
        while (ClientsGone < 2 && Wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(ClientsGone, 2);
    }
}

// A token tripped before the call: nothing is sent; a fresh token's request runs as usual.
TEST_F(RequestWorker, ARequestWithATrippedTokenIsNotSent)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return OkAnswer("answer"); });
    const TAbandonToken Token;
    const TAbandonToken Copy = Token;
    Copy.Trip();
    EXPECT_TRUE(Token.Tripped());

    QString Cookie = QStringLiteral("c=1");
    THTTPResult Result;
    Result.HTML = QStringLiteral("before");
    HTTPGet(Server.Url(QStringLiteral("/x")), QString(), QString(), Cookie, Result, Token);
    EXPECT_EQ(Result.ErrStr, QStringLiteral("The request was abandoned"));
    EXPECT_EQ(Result.Failure, TNetFailure::Other);
    EXPECT_EQ(Result.HTML, QString());
    EXPECT_EQ(Cookie, QStringLiteral("c=1"));
    EXPECT_EQ(Server.RequestCount(), 0);

    HTTPGet(Server.Url(QStringLiteral("/x")), QString(), QString(), Cookie, Result, TAbandonToken());
    EXPECT_EQ(Result.HTML, QStringLiteral("answer"));
    EXPECT_EQ(Result.Failure, TNetFailure::None);
    EXPECT_EQ(Server.RequestCount(), 1);
}
