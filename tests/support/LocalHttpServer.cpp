#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// How often blocked reads look at the stop flag.
constexpr int PollSliceMs = 50;
// How long a closing connection waits for the client to go (in slices).
constexpr int DrainSlices = 20;
// A request head larger than this is not a request these tests send.
constexpr qsizetype MaxHeadSize = 1 << 20;

// Requests to the test server must not go to a proxy that the machine's environment names; the
// environment is changed once, before the first server exists and before any request runs.
void KeepProxiesAway()
{
    static std::once_flag once;
    std::call_once(once, [] { qputenv("no_proxy", "*"); qputenv("NO_PROXY", "*"); });
}

sockaddr_in LoopbackAddress(quint16 port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

quint16 BoundPort(int socket)
{
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (getsockname(socket, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        throw std::runtime_error("getsockname failed");
    return ntohs(addr.sin_port);
}

} // namespace

LocalHttpServer::LocalHttpServer(Handler Reply)
    : FHandler(std::move(Reply))
{
    KeepProxiesAway();
    if (!FHandler)
        FHandler = [](const RecordedRequest &, int) { return ServerReply::Answer(200, "OK", {}, {}); };

    if (pipe2(FWakePipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    FListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListenSocket < 0)
        throw std::runtime_error("socket failed");
    const int on = 1;
    setsockopt(FListenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr = LoopbackAddress(0);
    if (bind(FListenSocket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || listen(FListenSocket, 64) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    FPort = BoundPort(FListenSocket);
    FAcceptThread = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
    Stop();
}

void LocalHttpServer::Stop()
{
    if (FStopping.exchange(true))
        return;
    {
        // Taking the lock orders the flag before any waiter's next look at it.
        std::lock_guard lock(FMutex);
    }
    FStopSignal.notify_all();
    const char wake = 1;
    [[maybe_unused]] ssize_t written = write(FWakePipe[1], &wake, 1);
    FAcceptThread.join();

    // No new connection can appear now; wait for the running ones to see the flag.
    std::list<Connection> connections;
    {
        std::lock_guard lock(FMutex);
        connections.swap(FConnections);
    }
    for (Connection &c : connections) {
        c.Thread.join();
        close(c.Socket);
    }
    close(FListenSocket);
    close(FWakePipe[0]);
    close(FWakePipe[1]);
}

QString LocalHttpServer::Url(const QString &Path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(Path);
}

QList<RecordedRequest> LocalHttpServer::Requests() const
{
    std::lock_guard lock(FMutex);
    return FRequests;
}

int LocalHttpServer::RequestCount() const
{
    std::lock_guard lock(FMutex);
    return int(FRequests.size());
}

quint16 LocalHttpServer::ClosedPort()
{
    KeepProxiesAway();
    // Bind to get a port the system just gave out, then close without listening: connecting there
    // is refused until someone else happens to take the port, which is unlikely within a test.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = LoopbackAddress(0);
    if (s < 0 || bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
        throw std::runtime_error("cannot bind on 127.0.0.1");
    const quint16 port = BoundPort(s);
    close(s);
    return port;
}

void LocalHttpServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{FListenSocket, POLLIN, 0}, {FWakePipe[0], POLLIN, 0}};
        const int n = poll(fds, 2, -1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || FStopping || (fds[1].revents & POLLIN))
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const int client = accept4(FListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        std::lock_guard lock(FMutex);
        Connection &c = FConnections.emplace_back();
        c.Socket = client;
        c.Thread = std::thread([this, client] { Serve(client); });
    }
}

void LocalHttpServer::Serve(int Socket)
{
    RecordedRequest request;
    if (!ReadRequest(Socket, request))
        return;
    int index = 0;
    {
        std::lock_guard lock(FMutex);
        index = int(FRequests.size());
        FRequests.append(request);
    }
    RunReply(Socket, FHandler(request, index));

    // Half-close and let the client read to the end before the socket goes, so that an answer the
    // client has not read yet is not thrown away by a reset.
    shutdown(Socket, SHUT_WR);
    char sink[4096];
    while (WaitReadable(Socket, DrainSlices))
        if (recv(Socket, sink, sizeof sink, 0) <= 0)
            break;
}

bool LocalHttpServer::WaitReadable(int Socket, int Slices)
{
    for (int slice = 0; !FStopping && (Slices < 0 || slice < Slices); ++slice) {
        pollfd fd{Socket, POLLIN, 0};
        const int n = poll(&fd, 1, PollSliceMs);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
    return false;
}

bool LocalHttpServer::ReadRequest(int Socket, RecordedRequest &Request)
{
    QByteArray data;
    qsizetype headEnd = -1;
    char buffer[8192];
    while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (data.size() > MaxHeadSize || !WaitReadable(Socket))
            return false;
        const ssize_t got = recv(Socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        data.append(buffer, got);
    }

    Request.Head = data.left(headEnd + 2);
    const QList<QByteArray> lines = data.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request.Method = requestLine.value(0);
    Request.Target = requestLine.value(1);
    Request.Version = requestLine.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            Request.Headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    if (Request.Header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0
        && !SendAll(Socket, "HTTP/1.1 100 Continue\r\n\r\n"))
        return false;

    bool lengthOk = false;
    const qsizetype length = Request.Header("Content-Length").toLongLong(&lengthOk);
    Request.Body = data.mid(headEnd + 4);
    while (lengthOk && Request.Body.size() < length) {
        if (!WaitReadable(Socket))
            return false;
        const ssize_t got = recv(Socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return false;
        Request.Body.append(buffer, got);
    }
    return true;
}

bool LocalHttpServer::SendAll(int Socket, const QByteArray &Bytes)
{
    qsizetype sent = 0;
    while (sent < Bytes.size()) {
        const ssize_t n = send(Socket, Bytes.constData() + sent, size_t(Bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void LocalHttpServer::RunReply(int Socket, const ServerReply &Reply)
{
    for (const ServerReply::Step &step : Reply.Steps()) {
        switch (step.Kind) {
        case ServerReply::StepKind::Send:
            if (!SendAll(Socket, step.Bytes))
                return;
            break;
        case ServerReply::StepKind::Pause: {
            std::unique_lock lock(FMutex);
            if (FStopSignal.wait_for(lock, step.Duration, [this] { return FStopping.load(); }))
                return;
            break;
        }
        case ServerReply::StepKind::HoldOpen: {
            std::unique_lock lock(FMutex);
            FStopSignal.wait(lock, [this] { return FStopping.load(); });
            return;
        }
        }
    }
}
