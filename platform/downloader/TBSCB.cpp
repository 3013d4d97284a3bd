#include "platform/downloader/TBSCB.h"

#include "platform/cookiestore/InternetCookieStore.h"
#include "platform/downloader/DownloadText.h"
#include "platform/downloader/TWriteBack.h"
#include "platform/net/CurlGlobal.h"
#include "platform/net/SafeHeaderValue.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QUrl>

#include <curl/curl.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The request headers that every fetch sends besides the caller's lines.
const char *const UserAgent = "Mozilla/5.0 (compatible; Tolvane)";
// Large reads from the socket: a fast transfer costs fewer callbacks and writes, and the memory
// stays the same whatever the file's size.
const long ReceiveBufferSize = 512 * 1024;

struct TCurlFree
{
    void operator()(CURL *Handle) const { curl_easy_cleanup(Handle); }
    void operator()(curl_slist *List) const { curl_slist_free_all(List); }
};
using TCurlHandle = std::unique_ptr<CURL, TCurlFree>;
using TCurlList = std::unique_ptr<curl_slist, TCurlFree>;

bool Append(TCurlList &List, const QByteArray &Line)
{
    curl_slist *Grown = curl_slist_append(List.get(), Line.constData());
    if (!Grown)
        return false;
    (void)List.release();
    List.reset(Grown);
    return true;
}

// A cookie of the store as a line of the Netscape cookie format, kept for exactly this host (no
// subdomains), every path, plain and secure connections, for the session. The format separates
// its fields by tabs, so a name or value with any control character cannot be carried: false.
bool CookieLine(const QString &Host, const TInternetCookie &Cookie, QByteArray &Line)
{
    for (const QString *Part : {&Cookie.Name, &Cookie.Value})
        for (const QChar C : *Part)
            if (C.unicode() < 0x20 || C.unicode() == 0x7F)
                return false;
    Line = QUrl::toAce(Host) + "\tFALSE\t/\tFALSE\t0\t" + Cookie.Name.toUtf8() + '\t'
         + Cookie.Value.toUtf8();
    return true;
}

std::function<void(TBSCB::TStage)> StageHook;

void ReachStage(TBSCB::TStage Stage)
{
    if (StageHook)
        StageHook(Stage);
}

// A name for the temporary file in the folder that no other file has; -1 when none can be made.
int CreateTemporaryFile(const QString &Folder, QString &Path)
{
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Path = QDir(Folder).filePath(
            QStringLiteral(".tolvane-%1.part").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        const int Fd = ::open(QFile::encodeName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0 || errno != EEXIST)
            return Fd;
    }
    return -1;
}

// Errors after which no file at all can be stored in the folder: the run need not try the next.
bool IsFolderWide(int Errno)
{
    return Errno == ENOSPC || Errno == EDQUOT || Errno == EROFS;
}

QString ErrnoText(int Errno)
{
    std::array<char, 256> Buffer{};
    // The GNU variant: returns the text, which may or may not be in Buffer.
    return QString::fromLocal8Bit(strerror_r(Errno, Buffer.data(), Buffer.size()));
}

// A transfer that failed for a cause of no network kind.
TDownloadError OutOfMemory()
{
    return {TDownloadFailure::Transfer, 0, QStringLiteral("out of memory"), TNetFailure::Other};
}

bool WriteAll(int Fd, const char *Data, size_t Size)
{
    while (Size > 0) {
        const ssize_t Written = ::write(Fd, Data, Size);
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        Data += Written;
        Size -= size_t(Written);
    }
    return true;
}

} // namespace

// libcurl's callbacks, with access to the transfer.
struct TBSCBCallbacks
{
    static size_t Body(char *Data, size_t Size, size_t Count, void *User)
    {
        auto *T = static_cast<TBSCB *>(User);
        const size_t Length = Size * Count;
        if (T->FCancelled.load(std::memory_order_relaxed))
            return 0; // anything but Length ends the transfer
        if (!WriteAll(T->FFd, Data, Length)) {
            T->FWriteErrno = errno;
            T->FWriteFailed = true;
            return 0;
        }
        const qint64 Now = T->FReceived.fetch_add(qint64(Length), std::memory_order_relaxed) + qint64(Length);
        if (T->FWriteBack)
            T->FWriteBack->Advance(Now);
        if (Now == T->FTotal.load(std::memory_order_relaxed))
            ReachStage(TBSCB::TStage::BodyComplete);
        return Length;
    }

    static size_t Header(char *Data, size_t Size, size_t Count, void *User)
    {
        auto *T = static_cast<TBSCB *>(User);
        const size_t Length = Size * Count;
        const QByteArray Line = QByteArray(Data, qsizetype(Length)).trimmed();
        const QByteArray Lower = Line.toLower();
        if (Line.startsWith("HTTP/")) {
            const QList<QByteArray> Parts = Line.split(' ');
            T->FHeadStatus = Parts.size() > 1 ? Parts[1].toLong() : 0;
            T->FHttp1 = Line.startsWith("HTTP/1.");
            T->FChunked = false;
        } else if (Lower.startsWith("transfer-encoding:") && Lower.contains("chunked")) {
            T->FChunked = true;
        } else if (T->FHeadStatus >= 300 && T->FHeadStatus < 400 && Lower.startsWith("location:")) {
            T->AddNote(TDownloadStatus::Redirecting, QString::fromUtf8(Line.mid(9).trimmed()));
        } else if (Line.isEmpty() && T->FHeadStatus >= 200 && T->FHeadStatus < 300) {
            // The end of the head of the answer that carries the file: its size is known now,
            // or never.
            curl_off_t Size = -1;
            if (curl_easy_getinfo(T->FCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Size) == CURLE_OK && Size >= 0)
                T->FTotal.store(qint64(Size), std::memory_order_relaxed);
            // Neither a length nor chunks: on HTTP/1 the body ends when the server closes the
            // connection (HTTP/2 ends a stream by a frame of its own).
            T->FEndsAtClose = T->FHttp1 && Size < 0 && !T->FChunked;
        }
        return Length;
    }

    // Called at least once a second while the transfer runs: a cancel that finds no socket to
    // shut down (a name being resolved) ends the transfer here.
    static int Progress(void *User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<TBSCB *>(User)->FCancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }

    // A new connection is being made (the first, or one for a redirection): it does not stand yet.
    static curl_socket_t OpenSocket(void *User, curlsocktype, curl_sockaddr *Address)
    {
        auto *T = static_cast<TBSCB *>(User);
        T->FConnected = false;
        return T->OpenSocket(Address->family, Address->socktype, Address->protocol);
    }

    // The connection of a request stands (made, or reused, TLS included) and the request is about
    // to go out on it.
    static int Connected(void *User, char *, char *, int, int)
    {
        static_cast<TBSCB *>(User)->FConnected = true;
        return CURL_PREREQFUNC_OK;
    }

    static int CloseSocket(void *User, curl_socket_t Fd)
    {
        return static_cast<TBSCB *>(User)->CloseSocket(Fd);
    }
};

TBSCB::TBSCB(QString Url, QStringList HeaderLines, QString FileName, QString Folder, long StallSeconds)
    : FUrl(std::move(Url))
    , FHeaderLines(std::move(HeaderLines))
    , FFileName(std::move(FileName))
    , FFolder(std::move(Folder))
    , FStallSeconds(StallSeconds)
{
}

TBSCB::~TBSCB() = default;

void TBSCB::SetStageHook(std::function<void(TStage)> Hook)
{
    StageHook = std::move(Hook);
}

QString TBSCB::TargetPath() const
{
    return QDir(FFolder).filePath(ContainedFileName(FFileName));
}

TBSCB::TOutcome TBSCB::Outcome() const
{
    const std::lock_guard<std::mutex> Guard(FLock);
    return FOutcome;
}

TDownloadError TBSCB::Error() const
{
    const std::lock_guard<std::mutex> Guard(FLock);
    return FFinalError;
}

QList<TBSCB::TNote> TBSCB::TakeNotes()
{
    const std::lock_guard<std::mutex> Guard(FLock);
    return std::exchange(FNotes, {});
}

void TBSCB::AddNote(TDownloadStatus Status, const QString &Text)
{
    const std::lock_guard<std::mutex> Guard(FLock);
    FNotes.append({Status, Text});
}

void TBSCB::Cancel()
{
    FCancelled.store(true, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> Guard(FSocketLock);
    for (const int Fd : FSockets)
        ::shutdown(Fd, SHUT_RDWR);
    FCancelShutDown = FCancelShutDown || !FSockets.empty();
}

bool TBSCB::CancelShutDown()
{
    const std::lock_guard<std::mutex> Guard(FSocketLock);
    return FCancelShutDown;
}

void TBSCB::Finish(TOutcome Outcome)
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FOutcome = Outcome;
        FFinalError = Outcome == TOutcome::Stored ? TDownloadError() : FError;
    }
    FDone.store(true, std::memory_order_release);
}

int TBSCB::OpenSocket(int Family, int Type, int Protocol)
{
    const std::lock_guard<std::mutex> Guard(FSocketLock);
    if (FCancelled.load(std::memory_order_relaxed))
        return CURL_SOCKET_BAD;
    const int Fd = ::socket(Family, Type | SOCK_CLOEXEC, Protocol);
    if (Fd >= 0)
        FSockets.insert(Fd);
    return Fd;
}

int TBSCB::CloseSocket(int Fd)
{
    const std::lock_guard<std::mutex> Guard(FSocketLock);
    FSockets.erase(Fd);
    return ::close(Fd);
}

void TBSCB::Run() noexcept
{
    TOutcome Result = TOutcome::Failed;
    try {
        AddNote(TDownloadStatus::Connecting, FUrl);
        QString TempPath;
        int Fd = -1;
        errno = 0;
        if (!QDir().mkpath(FFolder))
            SetFileError(errno ? errno : ENOTDIR, true);
        else if ((Fd = CreateTemporaryFile(FFolder, TempPath)) < 0)
            SetFileError(errno, true); // no file of any name can go there
        if (Fd >= 0) {
            bool Complete = false;
            try {
                // The flush before the rename would otherwise write the whole file after the
                // transfer; handed to the disk as it comes, the two overlap.
                TWriteBack WriteBack(Fd);
                FWriteBack = &WriteBack;
                const auto Forget = qScopeGuard([this] { FWriteBack = nullptr; });
                Complete = Perform(Fd);
            } catch (...) {
                FError = OutOfMemory();
            }
            if (Complete) {
                // From here a cancel changes nothing: the whole answer is in, and whatever
                // becomes of it (stored, or a disk that refuses it) is what is told.
                if (Commit(Fd, TempPath))
                    Result = TOutcome::Stored;
            } else {
                ::close(Fd);
                ::unlink(QFile::encodeName(TempPath).constData());
                if (FCancelled.load(std::memory_order_relaxed)) {
                    Result = TOutcome::Cancelled;
                    FError = {TDownloadFailure::Cancelled, 0, QString()};
                }
            }
        }
    } catch (...) {
        // Out of memory before the temporary file exists: the fetch failed.
        FError = OutOfMemory();
    }
    Finish(Result);
}

void TBSCB::SetFileError(int Errno, bool FolderWide)
{
    FError = {FolderWide || IsFolderWide(Errno) ? TDownloadFailure::Folder : TDownloadFailure::File, Errno,
              ErrnoText(Errno)};
}

bool TBSCB::Commit(int Fd, const QString &TempPath)
{
    const QByteArray Temp = QFile::encodeName(TempPath);
    // On disk before it takes the final name: otherwise a power loss soon after could leave the
    // renamed entry pointing at data that never got written, and an existing file would be lost
    // for an empty one. A file system without a flush (EINVAL) has nothing to flush.
    int Failed = ::fdatasync(Fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : errno;
    if (::close(Fd) != 0 && Failed == 0 && errno != EINTR)
        Failed = errno;
    if (Failed == 0) {
        ReachStage(TStage::Flushed);
        if (::rename(Temp.constData(), QFile::encodeName(TargetPath()).constData()) == 0) {
            ReachStage(TStage::Renamed);
            return true;
        }
    }
    if (Failed == 0)
        Failed = errno;
    ::unlink(Temp.constData());
    SetFileError(Failed, false);
    return false;
}

bool TBSCB::Perform(int Fd)
{
    FFd = Fd;
    EnsureCurlGlobalInit();
    const TCurlHandle Handle(curl_easy_init());
    if (!Handle) {
        FError = {TDownloadFailure::Transfer, CURLE_FAILED_INIT, QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT)),
                  TNetFailure::Other};
        return false;
    }
    CURL *H = Handle.get();
    FCurl = H;

    const QByteArray Url = FUrl.toUtf8();
    curl_easy_setopt(H, CURLOPT_URL, Url.constData());
    curl_easy_setopt(H, CURLOPT_NOSIGNAL, 1L);
    // Plain and secure HTTP only, also where a redirection leads: an answer must not send the
    // fetch to another kind of server (libcurl would follow one to FTP, for instance).
    curl_easy_setopt(H, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(H, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(H, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(H, CURLOPT_MAXREDIRS, 30L);
    curl_easy_setopt(H, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(H, CURLOPT_USERAGENT, UserAgent);
    curl_easy_setopt(H, CURLOPT_BUFFERSIZE, ReceiveBufferSize);
    curl_easy_setopt(H, CURLOPT_WRITEFUNCTION, &TBSCBCallbacks::Body);
    curl_easy_setopt(H, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(H, CURLOPT_HEADERFUNCTION, &TBSCBCallbacks::Header);
    curl_easy_setopt(H, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(H, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(H, CURLOPT_XFERINFOFUNCTION, &TBSCBCallbacks::Progress);
    curl_easy_setopt(H, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(H, CURLOPT_OPENSOCKETFUNCTION, &TBSCBCallbacks::OpenSocket);
    curl_easy_setopt(H, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(H, CURLOPT_CLOSESOCKETFUNCTION, &TBSCBCallbacks::CloseSocket);
    curl_easy_setopt(H, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(H, CURLOPT_PREREQFUNCTION, &TBSCBCallbacks::Connected);
    curl_easy_setopt(H, CURLOPT_PREREQDATA, this);
    // No overall time limit, but a connection that has gone quiet (a half-open one never ends by
    // itself) fails once nothing has arrived for a while.
    curl_easy_setopt(H, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(H, CURLOPT_LOW_SPEED_TIME, FStallSeconds);
    std::array<char, CURL_ERROR_SIZE> ErrorText{};
    curl_easy_setopt(H, CURLOPT_ERRORBUFFER, ErrorText.data());

    // Extra header lines and cookies go out as they are kept; one that would break a header line
    // open fails the fetch before anything is sent.
    const TDownloadError Unsafe{TDownloadFailure::Transfer, CURLE_BAD_FUNCTION_ARGUMENT,
                                QStringLiteral("a request header or cookie holds a line break"), TNetFailure::Other};
    TCurlList Headers;
    for (const QString &Line : FHeaderLines) {
        if (!IsSafeHeaderValue(Line)) {
            FError = Unsafe;
            return false;
        }
        if (!Line.trimmed().isEmpty() && !Append(Headers, Line.toUtf8()))
            throw std::bad_alloc();
    }
    curl_easy_setopt(H, CURLOPT_HTTPHEADER, Headers.get());

    // The store's cookies for the host go into the transfer's own cookie engine, which sends each
    // only to the host it is kept for, also after a redirection to another host.
    const QString Host = QUrl(FUrl).host();
    curl_easy_setopt(H, CURLOPT_COOKIEFILE, "");
    for (const TInternetCookie &Cookie : InternetCookiesForHost(Host)) {
        QByteArray Line;
        if (!CookieLine(Host.toLower(), Cookie, Line)) {
            FError = Unsafe;
            return false;
        }
        curl_easy_setopt(H, CURLOPT_COOKIELIST, Line.constData());
    }

    if (FCancelled.load(std::memory_order_relaxed))
        return false;
    const CURLcode Code = curl_easy_perform(H);
    long Status = 0;
    curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &Status);
    if (FCancelled.load(std::memory_order_relaxed)) {
        // Stopped, unless the cancel came after the whole answer was in: with a success status,
        // either the exchange ended well, or the whole body of its announced size was written
        // before the cancel broke off the exchange's end. Otherwise Run tells the cancel.
        //
        // A body that ends with its connection is the exception to "ended well": the cancel shuts
        // the connection down, and the end of data that libcurl then reads is a normal end of such
        // a body. Whether libcurl asks the progress callback (which aborts) before it declares the
        // transfer done is up to its inner order, so once the cancel has shut a connection down,
        // that end is taken as the cancel's own. A cancel that comes just as the server's own end
        // arrives may thus leave a whole file unstored: the disk stays as it was, and the user is
        // told so.
        const qint64 Total = FTotal.load(std::memory_order_relaxed);
        const bool EndedWell = Code == CURLE_OK && !(FEndsAtClose && CancelShutDown());
        const bool WholeBody = EndedWell || (Total >= 0 && FReceived.load(std::memory_order_relaxed) == Total);
        return Status >= 200 && Status < 300 && !FWriteFailed && WholeBody;
    }
    if (FWriteFailed) {
        SetFileError(FWriteErrno, false);
        return false;
    }
    // An error status, or an answer that is neither a success nor followed (a redirection
    // without a place to go).
    if (Code == CURLE_HTTP_RETURNED_ERROR || (Code == CURLE_OK && (Status < 200 || Status >= 300))) {
        FError = {TDownloadFailure::HttpStatus, Status, QString()};
        return false;
    }
    if (Code != CURLE_OK) {
        // Connected tells a stall (the low-speed limit, once the connection stood) from the
        // connect time-out: libcurl gives both as CURLE_OPERATION_TIMEDOUT.
        FError = {TDownloadFailure::Transfer, long(Code),
                  QString::fromUtf8(ErrorText[0] ? ErrorText.data() : curl_easy_strerror(Code)),
                  NetFailureOfCurlCode(Code, FConnected)};
        return false;
    }
    return true;
}
