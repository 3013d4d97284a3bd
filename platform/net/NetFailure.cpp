#include "platform/net/NetFailure.h"

#include <curl/curl.h>

// What each code means for an HTTP transfer as this program runs them (plain and secure HTTP, no
// proxy of its own, a connect time-out and, for downloads, a low-speed limit):
//
// - A chunked body that the connection's end cuts off comes as CURLE_PARTIAL_FILE ("transfer closed
//   with outstanding read data remaining"), as a body short of its Content-Length does: both are an
//   incomplete answer. A body without either ends with the connection, so its cut cannot be told
//   from its end.
// - libcurl reports a chunked encoding that it cannot read (no hex size where one belongs) as
//   CURLE_RECV_ERROR, the code of a reset connection: that rare server fault shows as a cut
//   connection, which is what the user sees of it either way, an answer that broke off.
// - CURLE_HTTP2_STREAM is an HTTP/2 stream that the server reset or that ended with its
//   connection before it was complete: the HTTP/2 form of a connection cut under the answer.
// - Name and connection failures before any answer (CURLE_COULDNT_RESOLVE_*,
//   CURLE_COULDNT_CONNECT) are the network's; a TLS handshake failure (CURLE_SSL_CONNECT_ERROR) is
//   not among them, since libcurl gives it as well for a server that does not speak TLS.
// - CURLE_OPERATION_TIMEDOUT before the connection stands is the connect time-out; once it stands,
//   the only limit that can end the transfer with it is the low-speed limit, a stall.
TNetFailure NetFailureOfCurlCode(int Code, bool Connected)
{
    switch (Code) {
    case CURLE_OK:
        return TNetFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TNetFailure::HostNotFound;
    case CURLE_COULDNT_CONNECT:
        return TNetFailure::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return Connected ? TNetFailure::Stalled : TNetFailure::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2_STREAM:
        return TNetFailure::ConnectionCut;
    case CURLE_PARTIAL_FILE:
        return TNetFailure::Incomplete;
    default:
        return TNetFailure::Other;
    }
}
