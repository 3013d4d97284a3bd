#pragma once

#include "tests/support/RecordedRequest.h"
#include "tests/support/ServerReply.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// A small HTTP/1.1 server for tests. It listens on 127.0.0.1 on a free port from construction until
// Stop() (or destruction), accepts connections on a thread of its own and serves each connection on
// a further thread: it reads one request (request line, headers, a body by Content-Length), records
// it, asks the handler for a reply script and runs it, then closes the connection.
//
// The handler runs on connection threads, possibly several at once; it gets the request and its
// zero-based arrival index. Stop() wakes every paused or held connection, so a test never hangs at
// its end even when a reply was told never to answer.
class LocalHttpServer
{
public:
    using Handler = std::function<ServerReply(const RecordedRequest &Request, int Index)>;

    // With no handler every request gets "200 OK" with an empty body.
    explicit LocalHttpServer(Handler Reply = {});
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void Stop();

    quint16 Port() const { return FPort; }
    // "http://127.0.0.1:<port>" followed by Path (which should start with "/").
    QString Url(const QString &Path = QStringLiteral("/")) const;

    // Every request received so far, in order of arrival.
    QList<RecordedRequest> Requests() const;
    int RequestCount() const;

    // A port on 127.0.0.1 on which nothing listens, so a connection there is refused.
    static quint16 ClosedPort();

private:
    struct Connection
    {
        int Socket = -1;
        std::thread Thread;
    };

    void AcceptLoop();
    void Serve(int Socket);
    bool ReadRequest(int Socket, RecordedRequest &Request);
    // False when the server stops, the wait fails or Slices poll slices pass (-1: no limit).
    bool WaitReadable(int Socket, int Slices = -1);
    bool SendAll(int Socket, const QByteArray &Bytes);
    void RunReply(int Socket, const ServerReply &Reply);

    Handler FHandler;
    int FListenSocket = -1;
    int FWakePipe[2] = {-1, -1};
    quint16 FPort = 0;
    std::thread FAcceptThread;

    std::atomic<bool> FStopping{false};
    mutable std::mutex FMutex;
    std::condition_variable FStopSignal;
    std::list<Connection> FConnections;
    QList<RecordedRequest> FRequests;
};
