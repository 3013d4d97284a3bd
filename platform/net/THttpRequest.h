#pragma once

#include "platform/net/THttpHeaders.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// One HTTP request to be sent by THttpClient: method, address, time-out, headers and body.
class THttpRequest
{
public:
    THttpRequest() = default;

    const QString &Method() const { return FMethod; }
    // Raises EHttpError for a method that is not an HTTP token.
    void SetMethod(const QString &Method);

    // The address as it will be sent.
    const QString &Uri() const { return FUri; }
    // Takes the address apart and keeps it; raises EHttpError for an address that is not a whole
    // http or https address (no scheme, another scheme, no host, blanks or other characters an
    // address cannot hold). Characters beyond ASCII are sent percent-encoded as UTF-8.
    void SetUri(const QString &Address);

    // Milliseconds allowed to each phase of the exchange: name resolution with connecting, and
    // then any stretch of the sending and receiving in which no byte moves. 0 or less: no limit.
    int Timeout() const { return FTimeout; }
    void SetTimeout(int Milliseconds) { FTimeout = Milliseconds; }

    THttpHeaders &Headers() { return FHeaders; }
    const THttpHeaders &Headers() const { return FHeaders; }

    // A flag that another thread may set to abort the exchange under way (within about a
    // second; the send then raises). Null: none. It must outlive the send.
    const std::atomic<bool> *AbortFlag() const { return FAbortFlag; }
    void SetAbortFlag(const std::atomic<bool> *Flag) { FAbortFlag = Flag; }

    const QByteArray &Content() const { return FContent; }
    void SetContent(const QByteArray &Bytes) { FContent = Bytes; }

private:
    QString FMethod = QStringLiteral("GET");
    QString FUri;
    int FTimeout = 60000;
    THttpHeaders FHeaders;
    QByteArray FContent;
    const std::atomic<bool> *FAbortFlag = nullptr;
};
