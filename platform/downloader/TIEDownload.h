#pragma once

#include "platform/core/Exception.h"
#include "platform/downloader/TBSCB.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A downloader used the wrong way (a second fetch on a downloader that is fetching).
class EDownloadError : public Exception
{
public:
    using Exception::Exception;
};

// A progress notification: Sender the transfer; the received byte count and the size (0 while
// unknown), the notification's status code (TDownloadStatus) and the size again, each cut to 32
// bits; the address it concerns; then the texts Downloaded ("12.3 kb"), ElapsedTime and
// RemainingTime ("hh:mm:ss"), Speed ("12.3 kb/sec"), Status (a word for the status code) and
// Percent ("12.3 %"). Downloaded, ElapsedTime, Speed, RemainingTime and Percent are empty for a
// notification without data; the notification that ends the data gives "100%" as Percent.
// While no data has come for 3 seconds (before the first byte too), a notification with status
// DownloadingData comes about once a second with Speed "0.0 kb/sec" and RemainingTime
// "--:--:--" (unknown), Percent still the share received; when data comes again, so do the
// figures.
using TOnProgressEvent = std::function<void(
    TBSCB *Sender, quint32 ulProgress, quint32 ulProgressMax, quint32 ulStatusCode, quint32 FileSize,
    const QString &szStatusText, const QString &Downloaded, const QString &ElapsedTime,
    const QString &Speed, const QString &RemainingTime, const QString &Status, const QString &Percent)>;

// Fetches one address into a named file of a folder. The transfer runs on a thread of its own;
// the thread that calls Go keeps dispatching its events meanwhile, and the progress event is
// raised there, often enough to look live and at most about ten times a second (plus the final
// notification), so a fast transfer is not held up by painting.
//
// Redirections are followed; there is no overall time limit, but a transfer that receives nothing
// for a minute fails (a half-open connection would otherwise hang it for ever). A file of the
// same name is replaced without a question, but only by a complete answer with a success status,
// flushed to disk first: after a failed or cancelled fetch it stays as it was. A cancel that comes
// once the whole answer is in stops nothing: the file is stored and Go says so. The request
// carries the header lines of AdditionalHeader and the cookies that the internet cookie store
// keeps for the address's host.
class TIEDownload : public QObject
{
    Q_OBJECT

public:
    explicit TIEDownload(QObject *Owner = nullptr);
    ~TIEDownload() override;

    // Open the folder in the desktop's file manager after a file has been stored.
    bool OpenDownloadFolder = true;
    TOnProgressEvent OnProgress;
    // Extra request header lines, sent in this order.
    QStringList AdditionalHeader{QStringLiteral("Content-Type: application/x-www-form-urlencoded ")};

    // Fetches aUrl into the file aFileName of the folder aDownloadFolder (created when missing)
    // and returns when the file is stored, the fetch failed or it was cancelled; Stored and
    // LastError say which. A name that would lead out of the folder is stored under a cleaned
    // name inside it (ContainedFileName). Raises EDownloadError while this downloader is
    // fetching already, EThreadError when no transfer thread can be started.
    void Go(const QString &aUrl, const QString &aFileName, const QString &aDownloadFolder);

    // Stops the fetch in progress at once; Go then returns. Does nothing while nothing is
    // being fetched.
    void CancelAll();

    bool Busy() const { return FTransfer != nullptr; }
    // Whether the last Go stored its file (false before the first, and after a failed or
    // cancelled fetch). A file that took its name counts as stored whatever cancel came, also
    // when a handler's error ended the wait.
    bool Stored() const { return FStored; }
    // Why the last Go did not store its file; Kind None before the first and after a stored one.
    const TDownloadError &LastError() const { return FLastError; }

    // How long a transfer may receive nothing before it fails; 60 seconds unless changed. Only
    // tests and benchmarks change it (a user has no setting for it), before their fetches.
    static void SetStallSeconds(long Seconds);
    static long StallSeconds();

private:
    enum class TDataNote { Flowing, Stalled, Final };

    // Stored and LastError from what the transfer came to.
    void Settle(const TBSCB &Transfer);
    void RaiseNote(TBSCB &Transfer, const TBSCB::TNote &Note);
    void RaiseData(TBSCB &Transfer, qint64 ElapsedMs, TDataNote Kind);

    std::shared_ptr<TBSCB> FTransfer;
    bool FStored = false;
    TDownloadError FLastError;
};
