#pragma once

// The ways a listing request of the group space goes wrong, as the local test server answers
// them, each with the reason the user is to read. Header-only like MessageBoxRecorder.h: the
// short request time-out below calls into the request worker, which the test support library
// does not link; the tests that use it link the app library anyway.

#include "tests/support/ServerReply.h"
#include "web/uFunction.h"

#include <QList>
#include <QString>

#include <memory>

struct TListingFailure
{
    const char *Name;
    ServerReply Reply;
    // The reason the message gives, and whether it points to signing in again.
    QString Why;
    bool SignInHint;
};

// The request time-out (milliseconds) while a TShortRequestTimeOut lives.
constexpr int ShortRequestTimeOutMs = 1000;

// Every failure a listing must tell. "silent" waits out the request time-out: use it under a
// TShortRequestTimeOut so that it takes a second.
inline QList<TListingFailure> ListingFailures()
{
    const ServerReply::HeaderList Json{{"Content-Type", "application/json; charset=utf-8"}};
    const ServerReply::HeaderList Html{{"Content-Type", "text/html; charset=utf-8"}};
    const QByteArray Page = "<html><head><title>出错了</title></head><body>Internal error</body></html>";
    return {
        {"error code 1", ServerReply::Answer(200, "OK", Json, R"({"ec":1,"em":"not signed in"})"),
         QStringLiteral("服务器返回错误码 1，没有数据"), true},
        {"error code 4", ServerReply::Answer(200, "OK", Json, R"(_Callback({"ec":4});)"),
         QStringLiteral("服务器返回错误码 4，没有数据"), true},
        {"no data", ServerReply::Answer(200, "OK", Json, R"({"ec":0})"),
         QStringLiteral("服务器的回答中没有数据（data）"), true},
        {"HTTP 500", ServerReply::Answer(500, "Internal Server Error", Html, Page),
         QStringLiteral("群空间服务出错（HTTP 状态 500）"), false},
        {"HTTP 500 with JSON", ServerReply::Answer(500, "Internal Server Error", Json, R"({"ec":0,"data":{}})"),
         QStringLiteral("群空间服务出错（HTTP 状态 500）"), false},
        {"HTML page", ServerReply::Answer(200, "OK", Html, Page),
         QStringLiteral("服务器的回答不是预期的 JSON 数据"), true},
        {"empty body", ServerReply::Answer(200, "OK", Json, QByteArray()),
         QStringLiteral("服务器的回答是空的"), true},
        {"closed connection", ServerReply::Raw(QByteArray()),
         QStringLiteral("与服务器的连接被中断（Empty reply from server）"), false},
        {"silent", ServerReply::Silent(),
         QStringLiteral("服务器没有及时回应，请求超时（The request timed out: nothing was sent or received for %1 ms）")
                 .arg(ShortRequestTimeOutMs),
         false},
    };
}

// While it lives, every request of the request worker gives up after ShortRequestTimeOutMs of
// silence instead of the program's 20 s. Make it while no request runs.
class TShortRequestTimeOut
{
public:
    TShortRequestTimeOut()
    {
        SetHTTPClientFactory([] {
            auto Client = std::make_unique<TNuvioHTTP>();
            Client->SetTimeout(ShortRequestTimeOutMs);
            return Client;
        });
    }
    ~TShortRequestTimeOut() { SetHTTPClientFactory({}); }
    TShortRequestTimeOut(const TShortRequestTimeOut &) = delete;
    TShortRequestTimeOut &operator=(const TShortRequestTimeOut &) = delete;
};
