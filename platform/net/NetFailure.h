#pragma once

// Why an exchange failed, in the terms a user can act on: the common causes of a network failure,
// each of its own, so that whoever tells the user names the cause in the user's own words (the
// library's text, in English, only says what it saw).
enum class TNetFailure {
    None,          // no failure
    HostNotFound,  // the host's name could not be resolved
    NoConnection,  // no connection to the host could be made (refused, unreachable, no network)
    TimedOut,      // the server did not answer within the time limit of the exchange
    Stalled,       // a transfer under way received nothing for the stall limit
    ConnectionCut, // the connection broke off: reset, closed before an answer, a send or receive error
    Incomplete,    // the answer ended before the whole of it had arrived
    Other,         // any other failure (an address the layer cannot take, a protocol error, ...)
};

// The failure that a libcurl result code stands for: Other for a code of no known network cause,
// None for CURLE_OK. Connected: the transfer's connection stood (libcurl was ready to send the
// request on it) when the transfer ended. A time-out (CURLE_OPERATION_TIMEDOUT) is Stalled then,
// since only the low-speed limit ends a transfer with it once connected, and TimedOut otherwise.
TNetFailure NetFailureOfCurlCode(int Code, bool Connected);
