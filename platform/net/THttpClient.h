#pragma once

#include "platform/net/THttpRequest.h"
#include "platform/net/THttpResponse.h"

#include <memory>

// An HTTP/1.1 (or HTTP/2 over TLS) client on libcurl's easy interface. One client serves one
// thread; clients on different threads run at the same time and share nothing but libcurl's
// global state, which is set up once.
//
// What a send relies on: redirections are not followed (a 3xx answer is the result); the
// request's time-out bounds name resolution with connecting, and then every stretch of sending
// and receiving in which no byte moves, never the whole transfer; transfer coding is removed;
// the answer's header collection holds every header line in order; the client keeps no cookies.
class THttpClient
{
public:
    // Sent as User-Agent when the request's headers set none.
    static const QString DefaultUserAgent;
    // The longest answer body a send takes: a page or a listing is far smaller, and a server that
    // sends without end must fail the exchange, not use up the memory (a body past 2 GiB cannot
    // even be held).
    static constexpr qsizetype MaxAnswerBody = qsizetype(64) * 1024 * 1024;

    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient &) = delete;
    THttpClient &operator=(const THttpClient &) = delete;

    std::unique_ptr<THttpRequest> CreateRequest() const;

    // Performs the exchange and returns the answer, or raises EHttpError for any failure: name
    // resolution, connection, time-out, certificate, sending or receiving, an answer that is not
    // HTTP, a body longer than MaxAnswerBody. The error's Failure names the network cause: the
    // connect time-out and a stretch of the request's time-out without a byte moving are TimedOut;
    // an abandoned request and one that cannot be built are Other. A body that ends short of its
    // declared length still gives an answer, whose ContentAsBytes raises (Incomplete).
    std::unique_ptr<THttpResponse> Send(const THttpRequest &Request);

private:
    void *FCurl;  // the CURL easy handle, reused so that connections can be kept between sends
};
