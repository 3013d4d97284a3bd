#include "tests/fuzz/WireRecorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

WireRecorder::WireRecorder()
{
    FListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(FListenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // The port stays zero here, so bind picks a free one, and getsockname reads it back into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    if (FListenSocket < 0 || bind(FListenSocket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || listen(FListenSocket, 16) != 0
        || getsockname(FListenSocket, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    FPort = ntohs(addr.sin_port);
    FThread = std::thread([this] { Serve(); });
}

WireRecorder::~WireRecorder()
{
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    shutdown(FListenSocket, SHUT_RDWR);  // wakes the accept
    FThread.join();
    close(FListenSocket);
}

int WireRecorder::Connections() const
{
    std::lock_guard lock(FMutex);
    return FConnections;
}

QByteArray WireRecorder::LastHead() const
{
    std::lock_guard lock(FMutex);
    return FLastHead;
}

void WireRecorder::Serve()
{
    for (;;) {
        const int socket = accept4(FListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept ends the loop only once FStopping is set; any other failure is retried.
        if (socket < 0) {
            std::lock_guard lock(FMutex);
            if (FStopping)
                return;
            continue;
        }
        ServeOne(socket);
        close(socket);
    }
}

void WireRecorder::ServeOne(int Socket)
{
    {
        std::lock_guard lock(FMutex);
        ++FConnections;
    }
    QByteArray received;
    char buffer[4096];
    qsizetype headEnd = -1;
    while (headEnd < 0) {
        const ssize_t n = recv(Socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        received.append(buffer, n);
        headEnd = received.indexOf("\r\n\r\n");
    }
    // The head keeps the last header line's CRLF but not the blank line. For "GET /
    // HTTP/1.1\r\n\r\n", headEnd is 14, the head is 16 bytes, and the body starts at 18.
    const QByteArray head = received.left(headEnd + 2);
    {
        std::lock_guard lock(FMutex);
        FLastHead = head;
    }
    // Read the body so that the client's send completes before the answer. A caller's own
    // Content-Length can announce a body that never comes (a GET sends none), so a pause of
    // 200 ms ends the wait instead of holding both sides until the client's time-out.
    qsizetype bodyLength = 0;
    for (const QByteArray &line : head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            bodyLength = line.mid(15).trimmed().toLongLong();
    qsizetype have = received.size() - (headEnd + 4);
    while (have < bodyLength) {
        pollfd readable{Socket, POLLIN, 0};
        if (poll(&readable, 1, 200) <= 0)
            break;
        const ssize_t n = recv(Socket, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        have += n;
    }
    static const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE.
    [[maybe_unused]] const ssize_t sent = send(Socket, answer, sizeof answer - 1, MSG_NOSIGNAL);
}
