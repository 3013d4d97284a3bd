#include "platform/net/THttpClient.h"

#include "platform/net/CurlGlobal.h"
#include "platform/net/EHttpError.h"
#include "platform/net/SafeHeaderValue.h"

#include <QStringDecoder>

#include <curl/curl.h>

#include <chrono>

const QString THttpClient::DefaultUserAgent = QStringLiteral("HttpClient/1.0");

namespace {

using Clock = std::chrono::steady_clock;

// State of one transfer, shared with libcurl's callbacks.
struct Transfer
{
    QList<QPair<QString, QString>> Headers;  // of the latest answer head (an interim 1xx is replaced)
    QByteArray Body;

    std::chrono::milliseconds StallLimit{0};
    const std::atomic<bool> *Abort = nullptr;
    bool Connected = false;
    bool TimedOut = false;
    bool Aborted = false;
    bool BodyTooLarge = false;
    Clock::time_point LastActivity = Clock::now();
    curl_off_t LastDown = 0;
    curl_off_t LastUp = 0;

    void Touch() { LastActivity = Clock::now(); }
};

// Header bytes are ISO-8859-1 by the letter of HTTP, but servers put UTF-8 into cookie values and
// file names; take UTF-8 when the bytes are valid UTF-8.
QString HeaderText(const QByteArray &Bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(Bytes);
    return utf8.hasError() ? QString::fromLatin1(Bytes) : text;
}

size_t OnHeader(char *Buffer, size_t Size, size_t Count, void *User)
{
    auto *t = static_cast<Transfer *>(User);
    const size_t length = Size * Count;
    t->Touch();
    QByteArray line(Buffer, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("HTTP/")) {
        t->Headers.clear();
    } else if (!line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
        // An obsolete folded line continues the header before it.
        if (!t->Headers.isEmpty())
            t->Headers.last().second += u' ' + HeaderText(line.trimmed());
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        t->Headers.append({HeaderText(line.left(colon)), HeaderText(line.mid(colon + 1).trimmed())});
    }
    return length;
}

size_t OnBody(char *Buffer, size_t Size, size_t Count, void *User)
{
    auto *t = static_cast<Transfer *>(User);
    t->Touch();
    const qsizetype Length = qsizetype(Size * Count);
    if (Length > THttpClient::MaxAnswerBody - t->Body.size()) {
        t->BodyTooLarge = true;
        return 0; // ends the transfer as a write error
    }
    t->Body.append(Buffer, Length);
    return Size * Count;
}

// Called once the connection stands, before the request goes out: from here on the time-out
// counts from the last byte that moved.
int OnConnected(void *User, char *, char *, int, int)
{
    auto *t = static_cast<Transfer *>(User);
    t->Connected = true;
    t->Touch();
    return CURL_PREREQFUNC_OK;
}

// libcurl calls this at least once a second while a transfer runs, also when nothing moves.
int OnProgress(void *User, curl_off_t, curl_off_t DownNow, curl_off_t, curl_off_t UpNow)
{
    auto *t = static_cast<Transfer *>(User);
    if (t->Abort && t->Abort->load(std::memory_order_relaxed)) {
        t->Aborted = true;
        return 1;
    }
    if (!t->Connected || t->StallLimit.count() <= 0)
        return 0;
    if (DownNow != t->LastDown || UpNow != t->LastUp) {
        t->LastDown = DownNow;
        t->LastUp = UpNow;
        t->Touch();
        return 0;
    }
    if (Clock::now() - t->LastActivity >= t->StallLimit) {
        t->TimedOut = true;
        return 1;
    }
    return 0;
}

struct HeaderListFree
{
    void operator()(curl_slist *List) const { curl_slist_free_all(List); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListFree>;

void Append(HeaderList &List, const QByteArray &Line)
{
    curl_slist *grown = curl_slist_append(List.get(), Line.constData());
    if (!grown)
        throw EHttpError(QStringLiteral("Out of memory while building the request headers"));
    (void)List.release();
    List.reset(grown);
}

// The request's headers as libcurl lines. libcurl adds Accept, Expect and (for a body)
// Content-Type of its own; an empty "Name:" line keeps each of them out unless the request sets
// it, so that what goes out is what the collection holds (with Host and Content-Length).
HeaderList CurlHeaders(const THttpHeaders &Headers)
{
    // A line break or NUL would let a value write header lines of its own.
    CheckHeaderValues(Headers);
    HeaderList list;
    for (const THttpHeaderInfo &h : Headers.AllHeaders()) {
        const QByteArray name = h.FName.toUtf8();
        const QByteArray value = h.FValue.toUtf8();
        // "Name;" is libcurl's way to send a header with an empty value.
        Append(list, value.isEmpty() ? name + ';' : name + ": " + value);
    }
    for (const char *suppressed : {"Accept", "Expect", "Content-Type"})
        if (!Headers.Exists(QLatin1String(suppressed)))
            Append(list, QByteArray(suppressed) + ':');
    return list;
}

// Whether libcurl gave up on an answer's head for its size: a header line longer than its limit
// (CURL_MAX_HTTP_HEADER, 100 KB) ends the transfer as "out of memory" before libcurl 8.6 and as
// "too large" since. Once connected, that is what these codes mean: nothing else of a transfer
// allocates anywhere near that much.
bool HeadTooLarge(CURLcode Code, const Transfer &T)
{
#if LIBCURL_VERSION_NUM >= 0x080600
    if (Code == CURLE_TOO_LARGE)
        return true;
#endif
    return Code == CURLE_OUT_OF_MEMORY && T.Connected;
}

QString CurlErrorText(CURLcode Code, const char *Detail)
{
    const QString detail = QString::fromUtf8(Detail);
    return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(Code)) : detail;
}

} // namespace

THttpClient::THttpClient()
{
    EnsureCurlGlobalInit();
    FCurl = curl_easy_init();
    if (!FCurl)
        throw EHttpError(QStringLiteral("The HTTP library cannot create a client"));
}

THttpClient::~THttpClient()
{
    curl_easy_cleanup(FCurl);
}

std::unique_ptr<THttpRequest> THttpClient::CreateRequest() const
{
    return std::make_unique<THttpRequest>();
}

std::unique_ptr<THttpResponse> THttpClient::Send(const THttpRequest &Request)
{
    if (Request.Uri().isEmpty())
        throw EHttpError(QStringLiteral("The request has no address"));
    CURL *curl = FCurl;
    curl_easy_reset(curl);

    Transfer transfer;
    transfer.StallLimit = std::chrono::milliseconds(Request.Timeout());
    transfer.Abort = Request.AbortFlag();
    char errorText[CURL_ERROR_SIZE] = {};
    const HeaderList headers = CurlHeaders(Request.Headers());
    const QByteArray url = Request.Uri().toUtf8();
    const QByteArray method = Request.Method().toUtf8();
    const QByteArray agent = DefaultUserAgent.toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (!Request.Headers().Exists(QStringLiteral("User-Agent")))
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    if (Request.Timeout() > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(Request.Timeout()));

    if (method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        if (method != "POST")
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.constData());
        if (method == "POST" || !Request.Content().isEmpty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Request.Content().size()));
            curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, Request.Content().constData());
        }
    }

    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    // Nothing of this transfer may outlive it inside the reused handle.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    QString bodyError;
    if (rc == CURLE_ABORTED_BY_CALLBACK && transfer.Aborted)
        throw EHttpError(QStringLiteral("The request was abandoned"));
    if (rc == CURLE_ABORTED_BY_CALLBACK && transfer.TimedOut)
        throw EHttpError(QStringLiteral("The request timed out: nothing was sent or received for %1 ms")
                             .arg(Request.Timeout()),
                         TNetFailure::TimedOut);
    if (HeadTooLarge(rc, transfer))
        throw EHttpError(QStringLiteral("The answer's header is too large: a header line is longer than %1 KB")
                             .arg(CURL_MAX_HTTP_HEADER / 1024));
    if (rc == CURLE_WRITE_ERROR && transfer.BodyTooLarge)
        throw EHttpError(QStringLiteral("The answer is too large: its body is longer than %1 MB")
                             .arg(THttpClient::MaxAnswerBody / (1024 * 1024)));
    if (rc == CURLE_PARTIAL_FILE && status != 0)
        bodyError = QStringLiteral("The answer's body is incomplete: %1").arg(CurlErrorText(rc, errorText));
    else if (rc != CURLE_OK)
        throw EHttpError(CurlErrorText(rc, errorText), NetFailureOfCurlCode(rc, transfer.Connected));

    THttpHeaders answerHeaders;
    for (const auto &h : transfer.Headers)
        answerHeaders.Add(h.first, h.second);
    return std::make_unique<THttpResponse>(int(status), std::move(answerHeaders), std::move(transfer.Body),
                                           bodyError);
}
