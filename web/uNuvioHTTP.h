#pragma once

#include "platform/text/TEncoding.h"
#include "platform/net/NetFailure.h"
#include "platform/net/THttpHeaders.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>

class THttpClient;
class THttpResponse;

// The outcome of one request. Get and Post write into a record that the caller supplies; a field
// that the path taken does not write keeps what the caller's record held.
struct THTTPResult
{
    QString HTML;        // the answer body decoded to text
    QString Cookie;      // the cookie string after the answer's cookies were merged
    QString ErrStr;      // empty after an answered exchange; the error text after a failed one
    TNetFailure Failure = TNetFailure::None; // the cause of a failed exchange; None after an answered one
    QString Headers;     // the answer's headers as raw text ("name:value" lines, CRLF, one more CRLF)
    QString Location;    // the answer's "location" header; empty when there is none
    qint32 StatusCode = 0;
    QByteArray HTMLBytes;  // the answer body as received
};

// The text after the first occurrence of StartMarker up to the next occurrence of EndMarker;
// empty when the text or either marker is empty or missing.
QString GetTextBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker);

// One HTTP exchange: a GET, or a POST with a body, to URL, sending Referer, Cookie and User-Agent
// from the fields together with the extra header lines in Headers. A failure of the exchange
// itself does not raise: it comes back as text in the result's ErrStr with its cause in Failure,
// and so does a header whose name or value holds CR, LF or NUL (nothing is sent then; Other). Building the request is not guarded:
// an address the HTTP layer cannot take raises out of Get and Post.
//
// An instance is used by one thread, for one request (or for further attempts when a call raised).
class TNuvioHTTP
{
public:
    TNuvioHTTP();
    virtual ~TNuvioHTTP();
    TNuvioHTTP(const TNuvioHTTP &) = delete;
    TNuvioHTTP &operator=(const TNuvioHTTP &) = delete;

    void Get(THTTPResult &Result);

    // The text encoding that a charset name stands for; a name the charset table does not know
    // gives the ANSI encoding. Raises for a code page the system lacks.
    std::unique_ptr<TEncoding> GetEncoding(const QString &sCharSet) const;
    // The charset name of a Content-Type value or of a whole page, lower-cased; empty when none.
    QString GetCharSet(const QString &sHTML) const;
    // Base64 of the UTF-8 of "UserName:Password", in lines of 76 characters separated by CRLF.
    QString GetBasicAuthStr(const QString &UserName, const QString &Password) const;
    // The body as text: by the charset of the Content-Type value when it names one, else by the
    // charset the page names in its own markup, else as ANSI. Raises for a code page the system
    // lacks and for a UTF-8 body that is not valid UTF-8.
    QString GetHTMLAsText(const QByteArray &Bytes, const QString &ContentType) const;
    // Puts Referer, Cookie and User-Agent into Headers, then drops every header whose value is
    // empty or blank.
    void FillHeader();
    // Fills the record from an answer, stopping at the first step that raises; leaves it untouched
    // when there is no answer. Also replaces Cookie with the merged cookie string.
    void GetHTTPResult(const THttpResponse *FResponse, THTTPResult &Result);
    // OldCookie with every Set-Cookie header of the collection merged into it.
    QString ProcCookies(const QString &OldCookie, const THttpHeaders &Headers) const;

    void Post(const QString &PostData, const QString &ContentType, THTTPResult &Result);

    // The time each phase of an exchange may take, 20 s unless changed. The program never
    // changes it; a test that waits out a silent server lowers it (through the request
    // worker's client factory) so that it takes seconds.
    void SetTimeout(int Milliseconds) { FTimeout = Milliseconds; }

private:
    int FTimeout;  // milliseconds for each phase of an exchange
    std::unique_ptr<THttpClient> FHTTPCli;

    // Get and Post: the method, and for a POST its content type and body.
    void Exchange(const QString &Method, const QString *ContentType, const QString *PostData, THTTPResult &Result);

public:
    QString URL;
    QString Cookie;
    QString Referer;
    QString UserAgent;
    // Extra request header lines, sent with the fields above.
    std::unique_ptr<THttpHeaders> Headers;
    // Set from another thread, aborts the exchange under way (a failure like any other); null:
    // none. It must outlive the exchange.
    const std::atomic<bool> *AbortFlag = nullptr;
};
