// The HTTP layer against the local server: what goes out, what comes back, and how each failure
// shows. Time-outs here are short, set on the request.
#include "platform/net/EHttpError.h"
#include "platform/net/THttpClient.h"

#include "tests/support/LocalHttpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/web_http/NetFailurePrinter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Builds one request through the client, sets address, time-out and optional raw header text, and
// sends it; the request is destroyed when Fetch returns, and only the response goes back to the
// caller.
std::unique_ptr<THttpResponse> Fetch(THttpClient &Client, const QString &Url, int TimeoutMs = 5000,
                                     const QString &RawHeaders = {})
{
    const auto request = Client.CreateRequest();
    request->SetUri(Url);
    request->SetTimeout(TimeoutMs);
    request->Headers().SetRawWideHeaders(RawHeaders);
    return Client.Send(*request);
}

// The message and failure kind of a caught EHttpError; the defaults stand for no EHttpError at
// all, so a test expecting a failure kind sees None and a telling message.
struct CaughtError
{
    QString Message = QStringLiteral("<no EHttpError>");
    TNetFailure Failure = TNetFailure::None;
};

CaughtError ErrorOf(const std::function<void()> &Action)
{
    try {
        // Only EHttpError is caught; any other exception reaches gtest and fails the test as an
        // unexpected throw.
        Action();
    } catch (const EHttpError &e) {
        return {e.Message(), e.Failure()};
    }
    return {};
}

QString MessageOf(const std::function<void()> &Action)
{
    return ErrorOf(Action).Message;
}

// The answer to a GET that the server answers with exactly these bytes.
std::unique_ptr<THttpResponse> FetchRawAnswer(const QByteArray &Bytes)
{
    // The server sends these bytes verbatim to any request, so a test can shape header lines that
    // the regular answer builder would not write.
    LocalHttpServer server([Bytes](const RecordedRequest &, int) { return ServerReply::Raw(Bytes); });
    THttpClient client;
    return Fetch(client, server.Url());
}

// POSTs Body (with a Content-Type unless it is empty) and gives back what the server received.
RecordedRequest PostAndRecord(const LocalHttpServer &Server, const QByteArray &Body, const QString &ContentType = {})
{
    THttpClient client;
    const auto request = client.CreateRequest();
    request->SetMethod(QStringLiteral("POST"));
    request->SetUri(Server.Url(QStringLiteral("/form")));
    if (!ContentType.isEmpty())
        request->Headers().SetValue(QStringLiteral("Content-Type"), ContentType);
    request->SetContent(Body);
    // A status other than 200 is recorded as a failure, yet the function still returns the first
    // recorded request.
    EXPECT_EQ(client.Send(*request)->StatusCode(), 200);
    // value(0) gives a default RecordedRequest if the server recorded nothing.
    return Server.Requests().value(0);
}

// A listener on 127.0.0.1 that never accepts, its queue filled by connections of its own: the
// system drops further connection requests, so a client's connect waits until it times out.
class TFullListener
{
public:
    // Binds to port 0 on loopback (the zeroed address) so the system picks a free port, read back
    // with getsockname; a backlog of 0 and the filler connections leave no room in the accept
    // queue.
    TFullListener()
    {
        // Keeps a proxy that the environment names away, as for the test server.
        (void)LocalHttpServer::ClosedPort();
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Length is the input size for bind and the in-out size for getsockname.
        socklen_t Length = sizeof Address;
        FListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A failure at any step throws, so the test errors out instead of timing out against a
        // port that was never opened.
        if (FListener < 0 || bind(FListener, reinterpret_cast<sockaddr *>(&Address), Length) != 0
            || listen(FListener, 0) != 0 || getsockname(FListener, reinterpret_cast<sockaddr *>(&Address), &Length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        FPort = ntohs(Address.sin_port);
        // Non-blocking connects return at once with the handshake under way; their results go
        // unchecked, as only the queue they fill matters.
        for (int &Filler : FFillers) {
            Filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(Filler, reinterpret_cast<sockaddr *>(&Address), Length);
        }
        std::this_thread::sleep_for(200ms); // the fillers' handshakes complete and fill the queue
    }
    ~TFullListener()
    {
        for (const int Filler : FFillers)
            close(Filler);
        close(FListener);
    }
    // Copying is deleted so that only one object ever closes these descriptors.
    TFullListener(const TFullListener &) = delete;
    TFullListener &operator=(const TFullListener &) = delete;

    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPort); }

private:
    int FListener = -1;
    // Each filler is created and connected in the constructor and closed in the destructor before
    // the listener.
    int FFillers[4] = {-1, -1, -1, -1};
    quint16 FPort = 0;
};

} // namespace

// Repeated Set-Cookie lines in either letter case must stay separate entries in arrival order, and
// a value holding a comma must not be split; the match below ignores case, so both spellings
// count.
TEST(HttpClient, KeepsEveryAnswerHeaderLineInOrder)
{
    const auto answer = FetchRawAnswer("HTTP/1.1 200 OK\r\n"
                                       "Set-Cookie: a=1; Path=/\r\n"
                                       "Content-Type: text/plain\r\n"
                                       "set-cookie: b=2\r\n"
                                       "Set-Cookie: c=3, d=4\r\n"
                                       "Content-Length: 2\r\n\r\nok");
    EXPECT_EQ(answer->StatusCode(), 200);
    EXPECT_EQ(answer->ContentType(), QStringLiteral("text/plain"));
    EXPECT_EQ(answer->ContentAsBytes(), QByteArray("ok"));
    QStringList cookies;
    for (const THttpHeaderInfo &h : answer->Headers().AllHeaders())
        if (h.FName.compare(u"set-cookie", Qt::CaseInsensitive) == 0)
            cookies.append(h.FValue);
    EXPECT_EQ(cookies, (QStringList{"a=1; Path=/", "b=2", "c=3, d=4"}));
}

// 0xE9 alone is not valid UTF-8, so that value is read as Latin-1 (é), while the valid UTF-8 of
// the next line decodes as UTF-8; lines starting with blanks or a tab join the value before them
// with one blank each.
TEST(HttpClient, ReadsAnswerHeadersThatAreNotUtf8AsLatin1AndJoinsFoldedLines)
{
    const auto answer = FetchRawAnswer("HTTP/1.1 200 OK\r\n"
                                       "X-Name: caf\xE9\r\n"
                                       "X-Utf8: \xE4\xB8\xAD\r\n"
                                       "X-Folded: first\r\n"
                                       "   second\r\n"
                                       "\tthird\r\n"
                                       "Content-Length: 0\r\n\r\n");
    EXPECT_EQ(answer->Headers().Get(QStringLiteral("X-Name")), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(answer->Headers().Get(QStringLiteral("X-Utf8")), QStringLiteral("\u4e2d"));
    EXPECT_EQ(answer->Headers().Get(QStringLiteral("X-Folded")), QStringLiteral("first second third"));
}

// The 100 Continue answer and its header must be dropped and the chunked body returned decoded: 5
// bytes "Hello" plus 7 bytes ", world", ended by the zero-size chunk, give 12 bytes.
TEST(HttpClient, RemovesTransferCodingAndSkipsInterimAnswers)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Raw("HTTP/1.1 100 Continue\r\nX-Interim: yes\r\n\r\n"
                                "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "5\r\nHello\r\n7\r\n, world\r\n0\r\n\r\n");
    });
    THttpClient client;
    const auto answer = Fetch(client, server.Url());
    EXPECT_EQ(answer->ContentAsBytes(), QByteArray("Hello, world"));
    EXPECT_FALSE(answer->Headers().Exists(QStringLiteral("X-Interim")));
}

// A 302 comes back to the caller as it is, with its Location; a request count of 1 shows no second
// request went to /elsewhere.
TEST(HttpClient, DoesNotFollowRedirections)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Answer(302, "Found", {{"Location", "/elsewhere"}}, "moved");
    });
    THttpClient client;
    const auto answer = Fetch(client, server.Url(QStringLiteral("/start")));
    EXPECT_EQ(answer->StatusCode(), 302);
    EXPECT_EQ(answer->Headers().Get(QStringLiteral("location")), QStringLiteral("/elsewhere"));
    EXPECT_EQ(server.RequestCount(), 1);
}

// The headers arrive and can be read, but 100 announced bytes against the 9 sent make reading the
// body raise Incomplete, not the send itself.
TEST(HttpClient, ABodyShortOfItsLengthRaisesWhenRead)
{
    LocalHttpServer server([](const RecordedRequest &, int) {
        return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nX-A: 1\r\n\r\nonly this");
    });
    THttpClient client;
    const auto answer = Fetch(client, server.Url());
    EXPECT_EQ(answer->StatusCode(), 200);
    EXPECT_EQ(answer->Headers().Get(QStringLiteral("X-A")), QStringLiteral("1"));
    const CaughtError error = ErrorOf([&] { answer->ContentAsBytes(); });
    EXPECT_TRUE(error.Message.startsWith(QStringLiteral("The answer's body is incomplete: "))) << error.Message.toStdString();
    EXPECT_EQ(error.Failure, TNetFailure::Incomplete);
}

// Raw header text is sent as given, an empty header included; a request without a User-Agent gets
// the client's default, and one with its own carries only that one.
TEST(HttpClient, SendsWhatTheRequestHoldsAndItsOwnAgentWhenNoneIsSet)
{
    LocalHttpServer server;
    THttpClient client;
    Fetch(client, server.Url(QStringLiteral("/a?b=c")), 5000, QStringLiteral("Referer: http://r/\r\nX-Empty:\r\n"));
    Fetch(client, server.Url(), 5000, QStringLiteral("User-Agent: Mine/2"));
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    const RecordedRequest &first = requests[0];
    EXPECT_EQ(first.Method, "GET");
    EXPECT_EQ(first.Target, "/a?b=c");
    EXPECT_EQ(first.Header("Referer"), "http://r/");
    EXPECT_TRUE(first.HasHeader("X-Empty"));
    EXPECT_EQ(first.Header("User-Agent"), THttpClient::DefaultUserAgent.toUtf8());
    // Nothing of libcurl's own beyond Host, nor a cookie engine of its own.
    for (const char *absent : {"Accept", "Expect", "Content-Type", "Cookie"})
        EXPECT_FALSE(first.HasHeader(absent)) << absent;
    EXPECT_EQ(requests[1].Header("User-Agent"), "Mine/2");
    EXPECT_EQ(requests[1].HeaderCount("User-Agent"), 1);
}

// The 17-byte body holds CR LF and a NUL; giving the length to QByteArray keeps the NUL and the
// tail that a plain literal would lose.
TEST(HttpClient, PostsTheBodyAsItIs)
{
    LocalHttpServer server;
    const RecordedRequest got = PostAndRecord(server, QByteArray("line1\r\nline2\0tail", 17), QStringLiteral("text/plain"));
    EXPECT_EQ(got.Method, "POST");
    EXPECT_EQ(got.Body, QByteArray("line1\r\nline2\0tail", 17));
    EXPECT_EQ(got.Header("Content-Type"), "text/plain");
    EXPECT_EQ(got.Header("Content-Length"), "17");
}

TEST(HttpClient, ALargePostGoesOutWithoutExpect)
{
    // libcurl would ask "Expect: 100-continue" for a body past 1 MB and wait up to a second for
    // an interim answer that most servers never send.
    LocalHttpServer server;
    // 3 MB is well past the 1 MB at which libcurl would add Expect.
    const QByteArray body(3 * 1024 * 1024, 'x');
    const RecordedRequest got = PostAndRecord(server, body);
    EXPECT_FALSE(got.HasHeader("Expect"));
    EXPECT_EQ(got.Body.size(), body.size());
}

// Each address must be refused by SetUri at once, with a message that begins by quoting it as
// given: empty, no scheme, a scheme that is not http, no host, a blank in the host, an unclosed
// bracket, a port past 65535 and a script address.
TEST(HttpClient, AddressesItCannotTakeRaiseWithTheAddress)
{
    const char *bad[] = {"", "example.com/page", "ftp://127.0.0.1/file", "http://", "http://exa mple.com/",
                         "http://[::1/", "http://host:99999/", "javascript:alert(1)"};
    THttpClient client;
    for (const char *address : bad) {
        SCOPED_TRACE(address);
        const auto request = client.CreateRequest();
        const CaughtError error = ErrorOf([&] { request->SetUri(QString::fromUtf8(address)); });
        EXPECT_TRUE(error.Message.startsWith(QStringLiteral("Invalid address \"%1\"").arg(QString::fromUtf8(address))))
            << error.Message.toStdString();
        EXPECT_EQ(error.Failure, TNetFailure::Other);
    }
    // A method holding a blank is refused as well.
    EXPECT_THROW(client.CreateRequest()->SetMethod(QStringLiteral("GE T")), EHttpError);
    // A request that never got an address cannot be sent.
    EXPECT_THROW(client.Send(*client.CreateRequest()), EHttpError);
}

// Characters beyond ASCII in path and query go out as the percent-encoded UTF-8 bytes of each
// character, so 中 becomes %E4%B8%AD.
TEST(HttpClient, SendsCharactersBeyondAsciiPercentEncoded)
{
    LocalHttpServer server;
    THttpClient client;
    Fetch(client, server.Url(QStringLiteral("/文件?q=中")));
    EXPECT_EQ(server.Requests().value(0).Target, "/%E6%96%87%E4%BB%B6?q=%E4%B8%AD");
}

// The client layer itself refuses a Content-Type carrying CR LF, not only the layer above it, and
// fails with Other before any byte reaches the server.
TEST(HttpClient, AHeaderValueCannotWriteLinesOfItsOwn)
{
    LocalHttpServer server;
    THttpClient client;
    const auto request = client.CreateRequest();
    request->SetUri(server.Url());
    request->Headers().SetValue(QStringLiteral("Content-Type"), QStringLiteral("text/plain\r\nX-Injected: 1"));
    EXPECT_EQ(ErrorOf([&] { client.Send(*request); }).Failure, TNetFailure::Other);
    EXPECT_EQ(server.RequestCount(), 0);
}

// Each failure maps to its own kind: a port nothing listens on gives NoConnection, a reply that is
// not HTTP gives Other, and a connection closed with no answer gives ConnectionCut.
TEST(HttpClient, FailedExchangesRaise)
{
    LocalHttpServer server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/garbage")
            return ServerReply::Raw("SURPRISE\r\n\r\nnot http at all");
        if (Request.Target == "/empty")
            return ServerReply::Raw({});
        return ServerReply::Answer(200, "OK", {}, {});
    });
    THttpClient client;
    const struct {
        QString Url;
        TNetFailure Cause;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/").arg(LocalHttpServer::ClosedPort()), TNetFailure::NoConnection},
        {server.Url(QStringLiteral("/garbage")), TNetFailure::Other},
        // Closed without a byte of an answer.
        {server.Url(QStringLiteral("/empty")), TNetFailure::ConnectionCut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Url.toStdString());
        const CaughtError error = ErrorOf([&] { Fetch(client, c.Url); });
        EXPECT_FALSE(error.Message.isEmpty());
        EXPECT_NE(error.Message, QStringLiteral("<no EHttpError>"));
        EXPECT_EQ(error.Failure, c.Cause) << error.Message.toStdString();
    }
}

TEST(HttpClient, ABodyBeyondTheLimitRaisesAndABodyAtItArrives)
{
    // A server that sends without end must not use up the memory; one that announces no length
    // is cut at the limit as one that announces it.
    for (const bool Announced : {true, false}) {
        // MaxAnswerBody bytes must arrive whole, and one byte more must raise, whether the length
        // is announced or the body simply runs until the connection closes.
        for (const qsizetype Length : {THttpClient::MaxAnswerBody, THttpClient::MaxAnswerBody + 1}) {
            SCOPED_TRACE(testing::Message() << "announced " << Announced << ", length " << Length);
            const QByteArray Head = Announced
                    ? "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Length) + "\r\n\r\n"
                    : QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            // The lambda holds Head and Length by reference; both outlive the server, which is
            // destroyed at the end of this pass of the loop.
            LocalHttpServer server([&](const RecordedRequest &, int) { return ServerReply::Raw(Head + QByteArray(Length, 'x')); });
            THttpClient client;
            if (Length <= THttpClient::MaxAnswerBody) {
                EXPECT_EQ(Fetch(client, server.Url())->ContentAsBytes().size(), Length);
                continue;
            }
            // Both the announced and the unannounced case must give this same text.
            EXPECT_EQ(MessageOf([&] { Fetch(client, server.Url()); }),
                      QStringLiteral("The answer is too large: its body is longer than 64 MB"));
        }
    }
}

// /silent never answers; /mid-body sends 3 of 10 announced bytes and keeps the connection open, so
// both stall instead of closing.
TEST(HttpClient, AStalledAnswerTimesOutAfterTheTimeOut)
{
    LocalHttpServer server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/mid-body")
            return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc").HoldOpen();
        return ServerReply::Silent();
    });
    THttpClient client;
    for (const QString &path : {QStringLiteral("/silent"), QStringLiteral("/mid-body")}) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer timer;
        timer.start();
        // A 400 ms time-out, which the expected message repeats, so the text shows the value that
        // was set on the request.
        const CaughtError error = ErrorOf([&] { Fetch(client, server.Url(path), 400); });
        EXPECT_EQ(error.Message, QStringLiteral("The request timed out: nothing was sent or received for 400 ms"));
        EXPECT_EQ(error.Failure, TNetFailure::TimedOut);
        // libcurl looks at a stalled transfer about once a second.
        EXPECT_GE(timer.elapsed(), 400);
        EXPECT_LT(timer.elapsed(), 5000);
    }
}

// The full accept queue leaves the connect unanswered, so this exercises the connect time-out
// rather than a stall on an open connection.
TEST(HttpClient, AConnectionThatIsNeverMadeTimesOut)
{
    const TFullListener listener;
    THttpClient client;
    QElapsedTimer timer;
    timer.start();
    const CaughtError error = ErrorOf([&] { Fetch(client, listener.Url(), 500); });
    // The connect time-out ended it (libcurl's text), not the watch over a standing connection.
    EXPECT_FALSE(error.Message.startsWith(QStringLiteral("The request timed out"))) << error.Message.toStdString();
    EXPECT_EQ(error.Failure, TNetFailure::TimedOut) << error.Message.toStdString();
    EXPECT_GE(timer.elapsed(), 400);
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST(HttpClient, ASlowAnswerThatKeepsMovingOutlastsTheTimeOut)
{
    // The time-out bounds a stall, never the whole transfer.
    LocalHttpServer server([](const RecordedRequest &, int) {
        // Eight bytes, one every 200 ms, take about 1600 ms in all, beyond the 1000 ms time-out,
        // yet no single gap comes near it.
        ServerReply reply = ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 8; ++i)
            reply.Pause(200ms).Send("x");
        return reply;
    });
    THttpClient client;
    QElapsedTimer timer;
    timer.start();
    const auto answer = Fetch(client, server.Url(), 1000);
    EXPECT_EQ(answer->ContentAsBytes(), QByteArray("xxxxxxxx"));
    // Taking over 1000 ms confirms the transfer really outlasted the time-out instead of finishing
    // early.
    EXPECT_GT(timer.elapsed(), 1000);
}

// Eight threads each send 5 requests to paths of their own, and the server echoes the target as
// the body, so 8 × 5 = 40 right answers show that no thread got another thread's answer.
TEST(HttpClient, ClientsOnManyThreadsRunAtOnce)
{
    LocalHttpServer server([](const RecordedRequest &Request, int) {
        return ServerReply::Answer(200, "OK", {}, Request.Target);
    });
    std::atomic<int> right{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&server, &right, t] {
            THttpClient client;  // one client per thread
            for (int i = 0; i < 5; ++i) {
                const QString path = QStringLiteral("/t%1/%2").arg(t).arg(i);
                if (Fetch(client, server.Url(path))->ContentAsBytes() == path.toUtf8())
                    ++right;
            }
        });
    // Joining before the check makes every increment of right visible and keeps the server alive
    // until all threads are done.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(right, 40);
}
