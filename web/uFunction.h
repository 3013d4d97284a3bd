#pragma once

#include "platform/json/TJSONObject.h"
#include "web/uNuvioHTTP.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// ---- Requests on a worker thread -------------------------------------------------------

// The worker record of one request. The waiting HTTPAction and the worker thread each hold
// a reference (a std::shared_ptr, whose count changes atomically); whichever lets go last
// frees it. The calling thread writes every field before the worker starts, reads only
// bDone while the worker runs, and the rest once bDone is true. bDone is written last, with
// release ordering, and read with acquire ordering, so it publishes every other field.
class THTTPActionRec
{
public:
    std::atomic<bool> bDone{false};
    // Set by the waiting thread when it stops waiting (AbandonWaitingRequests, TAbandonToken): the worker
    // aborts its exchange and makes no further attempt.
    std::atomic<bool> bAbandoned{false};
    qint32 iStatusCode = -999;
    QString sErr;
    TNetFailure eFailure = TNetFailure::None; // the cause of the failure sErr tells; None: no failure
    qint32 iTried = 0;                  // attempts made so far
    QString sPostData;                  // empty: GET
    QString sHTML = QStringLiteral("NULL!");
    QString sHeader;                    // extra raw request header lines, CRLF separated
    QString sCookie;                    // the caller's cookie string before, the exchange's after
    QString sReferer;
    QString sURL;

    // The worker thread's procedure: HTTPActionProc on this record.
    void Run();
};

// A stop for chosen requests, where AbandonWaitingRequests stops all: the caller hands it to
// HTTPAction (HTTPGet) and trips it from a handler that runs during the wait (a stop command).
// The wait of each request that was given it then ends as AbandonWaitingRequests ends it, while
// a request that waits at the same time without it (a listing the wait was nested in) goes on.
// A request given a token that is tripped already is not sent. Copies share one state, so the
// caller keeps one and the request another; once tripped it stays tripped. A default token is
// never tripped unless Trip is called. For the user-interface thread only.
class TAbandonToken
{
public:
    TAbandonToken();

    void Trip() const { *FTripped = true; }
    bool Tripped() const { return *FTripped; }

private:
    std::shared_ptr<bool> FTripped;
};

// Sends one request from the user-interface thread: a GET for empty PostData, else a POST.
// Cookie goes in and comes back as the exchange left it (unchanged after a failure). Of
// Result only HTML, ErrStr, Failure and StatusCode are written: Failure is the cause of the
// failure that ErrStr tells (Other for an abandoned request, one that cannot be built and a
// client that cannot be created), None when ErrStr is empty. A failed exchange does not raise;
// only a worker thread that cannot be started does (EThreadError). Tripping Abandon ends the
// wait as AbandonWaitingRequests does, for this request alone.
void HTTPGet(const QString &URL, const QString &Referer, const QString &PostData, QString &Cookie,
             THTTPResult &Result, const TAbandonToken &Abandon = TAbandonToken());

// HTTPGet with extra raw request header lines (Header, CRLF separated, may be empty). Runs
// the exchange on a worker thread of its own and dispatches the calling thread's events
// until it is done, with no time limit: handlers, even ones that send requests of their
// own, run meanwhile.
void HTTPAction(const QString &URL, const QString &Referer, QString &Cookie, const QString &PostData,
                const QString &Header, THTTPResult &Result, const TAbandonToken &Abandon = TAbandonToken());

// Ends the wait of every HTTPAction (HTTPGet) that waits on the calling thread now, the ones
// nested in each other included: each returns at once with the cookie string as passed in, an
// empty HTML and the ErrStr "The request was abandoned" (Failure Other), and its worker aborts the exchange
// (within about a second) and lets it go. For the program's end: a request must not hold the
// program until it times out. Requests sent afterwards run as usual.
void AbandonWaitingRequests();

// The worker body: one exchange with a fresh TNuvioHTTP, filling Rec, setting Rec.bDone last
// whatever happens. A request that cannot be built is tried six times in all.
void HTTPActionProc(THTTPActionRec &Rec);

// Waits Time milliseconds on the user-interface thread while dispatching its events; returns
// at once for 0 or less. Time spent in the handlers counts against the wait.
void DelayWithMessages(qint32 Time);

// Makes the HTTP client of each request, on the request's worker thread. Replaceable so that
// a test can make building the client fail; an empty function restores plain construction.
// Set it only while no request is running.
using THTTPClientFactory = std::function<std::unique_ptr<TNuvioHTTP>()>;
void SetHTTPClientFactory(THTTPClientFactory Factory);

// ---- Text routines ---------------------------------------------------------------------

// A byte count as the size column shows it: "1.5 KB", cut (not rounded) to two decimals,
// with the decimal separator of the default QLocale and units up to "PB".
QString FormatFileSize(qint64 Size);

// A number in the general format: up to 15 significant digits, plain digits, the decimal
// separator of the default QLocale (the user's), an exponent only for very large or small values.
QString FloatToStr(double Value);

// The text after the first StartStr up to the next EndStr; empty when either is missing.
QString GetStrBetween(const QString &Text, const QString &StartStr, const QString &EndStr);

// The JSON object that spans from the first "{" to the last "}" of Text, or nullptr when
// there is no such span or it is not exactly one JSON object.
std::unique_ptr<TJSONObject> ParseJSONObject(const QString &Text);

// The account number in the value of the cookie "uin": without its leading run of "o" and "0".
QString TrimUin(const QString &Uin);
