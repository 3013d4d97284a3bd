#include "platform/downloader/TBSCB.h"

#include "platform/cookiestore/InternetCookieStore.h"
#include "platform/downloader/DownloadText.h"
#include "platform/net/CurlGlobal.h"
#include "platform/net/SafeHeaderValue.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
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
            T->FWriteFailed = true;
            return 0;
        }
        T->FReceived.fetch_add(qint64(Length), std::memory_order_relaxed);
        return Length;
    }

    static size_t Header(char *Data, size_t Size, size_t Count, void *User)
    {
        auto *T = static_cast<TBSCB *>(User);
        const size_t Length = Size * Count;
        const QByteArray Line = QByteArray(Data, qsizetype(Length)).trimmed();
        if (Line.startsWith("HTTP/")) {
            const QList<QByteArray> Parts = Line.split(' ');
            T->FHeadStatus = Parts.size() > 1 ? Parts[1].toLong() : 0;
        } else if (T->FHeadStatus >= 300 && T->FHeadStatus < 400
                   && Line.toLower().startsWith("location:")) {
            T->AddNote(TDownloadStatus::Redirecting, QString::fromUtf8(Line.mid(9).trimmed()));
        } else if (Line.isEmpty() && T->FHeadStatus >= 200 && T->FHeadStatus < 300) {
            // The end of the head of the answer that carries the file: its size is known now,
            // or never.
            curl_off_t Size = -1;
            if (curl_easy_getinfo(T->FCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &Size) == CURLE_OK && Size >= 0)
                T->FTotal.store(qint64(Size), std::memory_order_relaxed);
        }
        return Length;
    }

    // Called at least once a second while the transfer runs: a cancel that finds no socket to
    // shut down (a name being resolved) ends the transfer here.
    static int Progress(void *User, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<TBSCB *>(User)->FCancelled.load(std::memory_order_relaxed) ? 1 : 0;
    }

    static curl_socket_t OpenSocket(void *User, curlsocktype, curl_sockaddr *Address)
    {
        return static_cast<TBSCB *>(User)->OpenSocket(Address->family, Address->socktype, Address->protocol);
    }

    static int CloseSocket(void *User, curl_socket_t Fd)
    {
        return static_cast<TBSCB *>(User)->CloseSocket(Fd);
    }
};

TBSCB::TBSCB(QString Url, QStringList HeaderLines, QString FileName, QString Folder)
    : FUrl(std::move(Url))
    , FHeaderLines(std::move(HeaderLines))
    , FFileName(std::move(FileName))
    , FFolder(std::move(Folder))
{
}

TBSCB::~TBSCB() = default;

QString TBSCB::TargetPath() const
{
    return QDir(FFolder).filePath(SafeDownloadFileName(FFileName));
}

TBSCB::TOutcome TBSCB::Outcome() const
{
    const std::lock_guard<std::mutex> Guard(FLock);
    return FOutcome;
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
}

void TBSCB::Finish(TOutcome Outcome)
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FOutcome = Outcome;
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
        if (QDir().mkpath(FFolder))
            Fd = CreateTemporaryFile(FFolder, TempPath);
        if (Fd >= 0) {
            bool Complete = false;
            try {
                Complete = Perform(Fd);
            } catch (...) {
                // Out of memory or the like: the fetch failed.
            }
            Complete = ::close(Fd) == 0 && Complete;
            const QByteArray Temp = QFile::encodeName(TempPath);
            if (Complete && ::rename(Temp.constData(), QFile::encodeName(TargetPath()).constData()) == 0)
                Result = TOutcome::Stored;
            else
                ::unlink(Temp.constData());
        }
    } catch (...) {
        // Out of memory before the temporary file exists: the fetch failed.
    }
    if (Result != TOutcome::Stored && FCancelled.load(std::memory_order_relaxed))
        Result = TOutcome::Cancelled;
    Finish(Result);
}

bool TBSCB::Perform(int Fd)
{
    FFd = Fd;
    EnsureCurlGlobalInit();
    const TCurlHandle Handle(curl_easy_init());
    if (!Handle)
        return false;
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

    // Extra header lines and cookies go out as they are kept; one that would break a header line
    // open fails the fetch before anything is sent.
    TCurlList Headers;
    for (const QString &Line : FHeaderLines) {
        if (!IsSafeHeaderValue(Line))
            return false;
        if (!Line.trimmed().isEmpty() && !Append(Headers, Line.toUtf8()))
            return false;
    }
    curl_easy_setopt(H, CURLOPT_HTTPHEADER, Headers.get());

    // The store's cookies for the host go into the transfer's own cookie engine, which sends each
    // only to the host it is kept for, also after a redirection to another host.
    const QString Host = QUrl(FUrl).host();
    curl_easy_setopt(H, CURLOPT_COOKIEFILE, "");
    for (const TInternetCookie &Cookie : InternetCookiesForHost(Host)) {
        QByteArray Line;
        if (!CookieLine(Host.toLower(), Cookie, Line))
            return false;
        curl_easy_setopt(H, CURLOPT_COOKIELIST, Line.constData());
    }

    if (FCancelled.load(std::memory_order_relaxed))
        return false;
    const CURLcode Code = curl_easy_perform(H);
    long Status = 0;
    curl_easy_getinfo(H, CURLINFO_RESPONSE_CODE, &Status);
    return Code == CURLE_OK && !FWriteFailed && !FCancelled.load(std::memory_order_relaxed)
        && Status >= 200 && Status < 300;
}
