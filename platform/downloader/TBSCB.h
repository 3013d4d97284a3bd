#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <set>
#include <utility>

// The kind of a progress notification (the status code that the progress event passes on).
enum class TDownloadStatus : quint32 {
    Connecting = 1,      // the request goes out; no data yet
    Redirecting = 2,     // the answer sends the request on to another address; no data
    DownloadingData = 3, // data has arrived
    EndDownloadData = 4, // the whole answer is stored
};

// One transfer of the downloader: fetches an address into a file of a folder on a thread of its
// own (Run), while the thread that started it reads the counters and the queued notifications
// and may cancel it. The owning downloader and the transfer thread share it.
//
// The file never appears half-written: the body goes into a temporary file in the target folder,
// which replaces the file of the final name only when the whole answer arrived with a success
// status; otherwise it is removed and a file of that name stays as it was.
class TBSCB
{
public:
    enum class TOutcome { Running, Stored, Failed, Cancelled };

    // A notification that carries no data.
    struct TNote
    {
        TDownloadStatus Status;
        QString Text; // the address it concerns
    };

    // Url: the address to fetch, sent as it stands. HeaderLines: extra request header lines.
    // FileName: the name in Folder to store under (made safe first); Folder is created when it
    // does not exist.
    TBSCB(QString Url, QStringList HeaderLines, QString FileName, QString Folder);
    ~TBSCB();
    TBSCB(const TBSCB &) = delete;
    TBSCB &operator=(const TBSCB &) = delete;

    // The transfer itself, on the transfer thread; returns when it is over. Never raises.
    void Run() noexcept;

    // Stops the transfer as soon as possible, from any thread: its connections are shut down, so
    // a transfer that waits for data stops waiting. Does nothing once the transfer is over.
    void Cancel();

    bool Done() const { return FDone.load(std::memory_order_acquire); }
    // What came of it; Running until Done.
    TOutcome Outcome() const;

    // Bytes of the answer's body stored so far, and the body's size (-1 while unknown).
    qint64 Received() const { return FReceived.load(std::memory_order_relaxed); }
    qint64 Total() const { return FTotal.load(std::memory_order_relaxed); }
    // The notifications without data queued since the last call, in order.
    QList<TNote> TakeNotes();

    const QString &Url() const { return FUrl; }
    // Where the file goes: the folder and the name made safe.
    QString TargetPath() const;

private:
    friend struct TBSCBCallbacks;

    // Fetches into the open file Fd; true when the whole answer arrived with a success status.
    bool Perform(int Fd);
    void AddNote(TDownloadStatus Status, const QString &Text);
    void Finish(TOutcome Outcome);

    // The transfer's sockets, so that Cancel can shut them down; changed only under FSocketLock,
    // which also keeps a descriptor from being closed and reused while Cancel shuts it down.
    int OpenSocket(int Family, int Type, int Protocol);
    int CloseSocket(int Fd);

    const QString FUrl;
    const QStringList FHeaderLines;
    const QString FFileName;
    const QString FFolder;

    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FDone{false};
    std::atomic<qint64> FReceived{0};
    std::atomic<qint64> FTotal{-1};

    // Transfer thread only.
    void *FCurl = nullptr;
    bool FWriteFailed = false;
    long FHeadStatus = 0;
    int FFd = -1;

    mutable std::mutex FLock; // FOutcome, FNotes
    TOutcome FOutcome = TOutcome::Running;
    QList<TNote> FNotes;

    std::mutex FSocketLock;
    std::set<int> FSockets;
};
