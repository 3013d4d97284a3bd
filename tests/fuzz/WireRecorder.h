#pragma once

#include <QByteArray>
#include <QList>

#include <mutex>
#include <thread>

// A minimal HTTP server on 127.0.0.1 for the request-path harness: one thread takes one connection
// at a time, reads the request head and its body, keeps the head's bytes, answers "200 OK" with an
// empty body and closes. Unlike the tests' server it keeps only the latest request and no thread per
// connection, so it can serve a fuzzing run of many thousands of requests.
class WireRecorder
{
public:
    WireRecorder();
    ~WireRecorder();
    WireRecorder(const WireRecorder &) = delete;
    WireRecorder &operator=(const WireRecorder &) = delete;

    quint16 Port() const { return FPort; }
    // How many connections were accepted so far, and the head of the latest request.
    int Connections() const;
    QByteArray LastHead() const;

private:
    void Serve();
    void ServeOne(int Socket);

    int FListenSocket = -1;
    quint16 FPort = 0;
    bool FStopping = false;
    mutable std::mutex FMutex;
    int FConnections = 0;
    QByteArray FLastHead;
    std::thread FThread;
};
