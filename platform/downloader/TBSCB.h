#pragma once

#include "platform/net/NetFailure.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

class TWriteBack;

// The kind of a progress notification (the status code that the progress event passes on).
enum class TDownloadStatus : quint32 {
    Connecting = 1,      // the request goes out; no data yet
    Redirecting = 2,     // the answer sends the request on to another address; no data
    DownloadingData = 3, // data has arrived
    EndDownloadData = 4, // the whole answer is stored
};

// Why a fetch did not store its file.
enum class TDownloadFailure {
    None,       // stored, or not over yet
    Cancelled,  // stopped by CancelAll or the downloader's release
    HttpStatus, // the answer's status was not a success (Code: the status; 3xx when not followed)
    Transfer,   // the exchange failed (Code: libcurl's code; Text: its error text; Net: its
                // network cause), a stalled transfer among them
    File,       // this file could not be written (Code: errno; Text: its description)
    Folder,     // the folder cannot take any file: it cannot be created or written, or the disk
                // is full (Code: errno; Text: its description)
};

struct TDownloadError
{
    TDownloadFailure Kind = TDownloadFailure::None;
    long Code = 0;
    QString Text;
    // For Transfer: the network cause (NetFailureOfCurlCode; Other for a failure of no network
    // cause, such as running out of memory or a header that cannot be sent); None otherwise.
    TNetFailure Net = TNetFailure::None;
};

// One transfer of the downloader: fetches an address into a file of a folder on a thread of its
// own (Run), while the thread that started it reads the counters and the queued notifications
// and may cancel it. The owning downloader and the transfer thread share it.
//
// The file never appears half-written: the body goes into a temporary file in the target folder,
// which is flushed to disk and then replaces the file of the final name, only when the whole
// answer arrived with a success status; otherwise it is removed and a file of that name stays as
// it was.
//
// A cancel that comes once the whole answer is in stops nothing: the file is flushed and takes
// its name all the same, and the transfer counts as stored, so that what the user is told and
// what is on disk always agree (a stop cannot make a replaced file look untouched). A body whose
// end is the end of its connection (no length, not chunked) is never taken as whole once the
// cancel has shut that connection down: the end libcurl then saw may be the cancel's own.
class TBSCB
{
public:
    enum class TOutcome { Running, Stored, Failed, Cancelled };

    // The moments of a transfer's end at which a test makes a cancel land: the last byte of a
    // body of announced size was written (the exchange itself is not over yet), the file was
    // flushed to disk and is about to take its name, it has taken it.
    enum class TStage { BodyComplete, Flushed, Renamed };
    // Tests only: Hook runs on the transfer thread at each stage and may wait there. Set or
    // cleared only while no transfer runs.
    static void SetStageHook(std::function<void(TStage)> Hook);

    // A notification that carries no data.
    struct TNote
    {
        TDownloadStatus Status;
        QString Text; // the address it concerns
    };

    // Url: the address to fetch, sent as it stands. HeaderLines: extra request header lines.
    // FileName: the name in Folder to store under (kept inside it by ContainedFileName); Folder
    // is created when it does not exist. StallSeconds: a transfer that receives nothing for
    // this long fails.
    TBSCB(QString Url, QStringList HeaderLines, QString FileName, QString Folder, long StallSeconds);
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
    // Why it was not stored; Kind None while running and after a stored file.
    TDownloadError Error() const;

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

    // Fetches into the open file Fd; true when the whole answer arrived with a success status,
    // otherwise FError says why.
    bool Perform(int Fd);
    // Flushes the temporary file Fd to disk, closes it and puts it in place of the final name;
    // true when it is there, otherwise FError says why and the temporary file is gone.
    bool Commit(int Fd, const QString &TempPath);
    void SetFileError(int Errno, bool FolderWide);
    void AddNote(TDownloadStatus Status, const QString &Text);
    void Finish(TOutcome Outcome);

    // The transfer's sockets, so that Cancel can shut them down; changed only under FSocketLock,
    // which also keeps a descriptor from being closed and reused while Cancel shuts it down.
    int OpenSocket(int Family, int Type, int Protocol);
    int CloseSocket(int Fd);
    // Whether Cancel has shut down a socket of the transfer.
    bool CancelShutDown();

    const QString FUrl;
    const QStringList FHeaderLines;
    const QString FFileName;
    const QString FFolder;
    const long FStallSeconds;

    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FDone{false};
    std::atomic<qint64> FReceived{0};
    std::atomic<qint64> FTotal{-1};

    // Transfer thread only.
    void *FCurl = nullptr;
    bool FConnected = false; // the connection of the current request stands
    bool FHttp1 = false; // the answer head read so far is of HTTP/1.x
    bool FChunked = false; // the answer head read so far declares a chunked body
    bool FEndsAtClose = false; // the success answer's body ends with its connection
    bool FWriteFailed = false;
    int FWriteErrno = 0;
    TWriteBack *FWriteBack = nullptr; // while Perform runs
    TDownloadError FError; // until Finish, which publishes it under FLock
    long FHeadStatus = 0;
    int FFd = -1;

    mutable std::mutex FLock; // FOutcome, FFinalError, FNotes
    TOutcome FOutcome = TOutcome::Running;
    TDownloadError FFinalError;
    QList<TNote> FNotes;

    std::mutex FSocketLock;
    std::set<int> FSockets;
    bool FCancelShutDown = false; // Cancel shut down a socket of the transfer (under FSocketLock)
};
