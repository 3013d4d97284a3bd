#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <chrono>

// What the local test server does with one connection after it has read the request: a script of
// steps run in order, after which the server closes the connection. Because the bytes are sent as
// they stand, a test can send anything: several Set-Cookie lines, a body shorter than its
// Content-Length, a status line that is not HTTP at all.
class ServerReply
{
public:
    enum class StepKind { Send, Pause, HoldOpen };
    struct Step
    {
        StepKind Kind;
        QByteArray Bytes;
        std::chrono::milliseconds Duration{0};
    };

    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // A complete HTTP/1.1 answer: status line, the given header lines in order, then
    // "Content-Length" (unless the list has one) and "Connection: close", a blank line and the body.
    static ServerReply Answer(int Status, const QByteArray &Reason, const HeaderList &Headers,
                              const QByteArray &Body);
    // Exactly these bytes, then close.
    static ServerReply Raw(const QByteArray &Bytes);
    // Read the request and never answer; the connection stays open until the server stops.
    static ServerReply Silent();

    ServerReply &Send(const QByteArray &Bytes);
    ServerReply &Pause(std::chrono::milliseconds Duration);
    // Keep the connection open without sending anything more until the server stops.
    ServerReply &HoldOpen();

    const QList<Step> &Steps() const { return FSteps; }

private:
    QList<Step> FSteps;
};
