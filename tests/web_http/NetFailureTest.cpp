// The network cause that each libcurl code stands for.
#include "platform/net/NetFailure.h"

#include "tests/web_http/NetFailurePrinter.h"

#include <curl/curl.h>

#include <gtest/gtest.h>

TEST(NetFailure, EachCurlCodeHasItsCause)
{
    const struct {
        CURLcode Code;
        TNetFailure Connected, NotConnected;
    } cases[] = {
        {CURLE_OK, TNetFailure::None, TNetFailure::None},
        {CURLE_COULDNT_RESOLVE_HOST, TNetFailure::HostNotFound, TNetFailure::HostNotFound},
        {CURLE_COULDNT_RESOLVE_PROXY, TNetFailure::HostNotFound, TNetFailure::HostNotFound},
        {CURLE_COULDNT_CONNECT, TNetFailure::NoConnection, TNetFailure::NoConnection},
        // Once connected only the low-speed limit ends a transfer with a time-out; before, the
        // connect time-out does.
        {CURLE_OPERATION_TIMEDOUT, TNetFailure::Stalled, TNetFailure::TimedOut},
        {CURLE_RECV_ERROR, TNetFailure::ConnectionCut, TNetFailure::ConnectionCut},
        {CURLE_SEND_ERROR, TNetFailure::ConnectionCut, TNetFailure::ConnectionCut},
        {CURLE_GOT_NOTHING, TNetFailure::ConnectionCut, TNetFailure::ConnectionCut},
        {CURLE_HTTP2_STREAM, TNetFailure::ConnectionCut, TNetFailure::ConnectionCut},
        {CURLE_PARTIAL_FILE, TNetFailure::Incomplete, TNetFailure::Incomplete},
        // Causes of no network kind: the server's answer, TLS, the program itself.
        {CURLE_WEIRD_SERVER_REPLY, TNetFailure::Other, TNetFailure::Other},
        {CURLE_UNSUPPORTED_PROTOCOL, TNetFailure::Other, TNetFailure::Other},
        {CURLE_SSL_CONNECT_ERROR, TNetFailure::Other, TNetFailure::Other},
        {CURLE_PEER_FAILED_VERIFICATION, TNetFailure::Other, TNetFailure::Other},
        {CURLE_BAD_CONTENT_ENCODING, TNetFailure::Other, TNetFailure::Other},
        {CURLE_TOO_MANY_REDIRECTS, TNetFailure::Other, TNetFailure::Other},
        {CURLE_ABORTED_BY_CALLBACK, TNetFailure::Other, TNetFailure::Other},
        {CURLE_WRITE_ERROR, TNetFailure::Other, TNetFailure::Other},
        {CURLE_OUT_OF_MEMORY, TNetFailure::Other, TNetFailure::Other},
        {CURLE_FAILED_INIT, TNetFailure::Other, TNetFailure::Other},
        {CURLE_HTTP_RETURNED_ERROR, TNetFailure::Other, TNetFailure::Other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(curl_easy_strerror(c.Code));
        EXPECT_EQ(NetFailureOfCurlCode(c.Code, true), c.Connected);
        EXPECT_EQ(NetFailureOfCurlCode(c.Code, false), c.NotConnected);
    }
    // A code libcurl may add later has no known cause.
    EXPECT_EQ(NetFailureOfCurlCode(CURL_LAST + 100, false), TNetFailure::Other);
    EXPECT_EQ(NetFailureOfCurlCode(-1, true), TNetFailure::Other);
}
