/*
 * Builds reply scripts: Answer formats a whole response and hands it to Raw, which wraps it in one
 * Send step; Silent is one HoldOpen step; the chaining methods append steps in the order they are
 * called.
 */
#include "tests/support/ServerReply.h"

ServerReply ServerReply::Answer(int Status, const QByteArray &Reason, const HeaderList &Headers,
                                const QByteArray &Body)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(Status) + ' ' + Reason + "\r\n";
    bool hasLength = false;
    for (const auto &h : Headers) {
        text += h.first + ": " + h.second + "\r\n";
        if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0)
            hasLength = true;
    }
    // Any Content-Length in Headers, even a wrong one, suppresses this line; with none, the body
    // size is added, so a 5-byte body gives "Content-Length: 5".
    if (!hasLength)
        text += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
    text += "Connection: close\r\n\r\n";
    text += Body;
    return Raw(text);
}

ServerReply ServerReply::Raw(const QByteArray &Bytes)
{
    ServerReply reply;
    reply.Send(Bytes);
    return reply;
}

ServerReply ServerReply::Silent()
{
    ServerReply reply;
    reply.HoldOpen();
    return reply;
}

ServerReply &ServerReply::Send(const QByteArray &Bytes)
{
    FSteps.append({StepKind::Send, Bytes, {}});
    return *this;
}

ServerReply &ServerReply::Pause(std::chrono::milliseconds Duration)
{
    FSteps.append({StepKind::Pause, {}, Duration});
    return *this;
}

ServerReply &ServerReply::HoldOpen()
{
    FSteps.append({StepKind::HoldOpen, {}, {}});
    return *this;
}
