// The downloader against the curl command-line tool: one large file from a server on 127.0.0.1
// into the same folder, throughput of each, the downloader's peak memory growth and how many
// progress notifications it raised per second.
//
//   bench_download [MiB]        (or TOLVANE_DOWNLOAD_BENCH_MIB; 256 when neither is given)
//
// The downloader runs in a fresh process of this program (started with --fetch), so that its
// memory figures hold nothing of the server's or of earlier runs.
#include "platform/downloader/TIEDownload.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const int Rounds = 5;

// ---- The server: answers "GET /<bytes>" with that many bytes, one connection at a time.
class TStreamServer
{
public:
    TStreamServer()
    {
        // SOCK_CLOEXEC keeps the listening socket out of the fetch child and the curl process
        // started later.
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        // The port is left at zero from the value-initialised address, so the kernel picks a free
        // one, and getsockname writes the chosen port back into Address for FPort; any failed step
        // ends the program with status 2.
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&Address), Length) != 0
            || ::listen(FSocket, 8) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&Address), &Length) != 0) {
            std::perror("server");
            std::exit(2);
        }
        FPort = ntohs(Address.sin_port);
        // The thread starts only after FPort is set, and Serve reads FSocket, so both must be
        // ready by then.
        FThread = std::thread([this] { Serve(); });
    }
    ~TStreamServer()
    {
        // The flag is set before the shutdown, so that when accept4 returns after it the loop sees
        // the flag and ends, letting join return.
        FStopping = true;
        ::shutdown(FSocket, SHUT_RDWR);
        FThread.join();
        ::close(FSocket);
    }
    QString Url(qint64 Bytes) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(FPort).arg(Bytes); }

private:
    // Serves one client at a time on the server thread: reads until the blank line ending the
    // headers, sends the header, then the body in 1 MiB blocks, and closes the connection as its
    // "Connection: close" promises.
    void Serve()
    {
        const QByteArray Block(1 << 20, 'd');
        while (!FStopping) {
            const int Client = ::accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
            // A failed accept just loops; after the destructor's shutdown the loop condition ends
            // it.
            if (Client < 0)
                continue;
            QByteArray Head;
            char Buffer[4096];
            while (!Head.contains("\r\n\r\n")) {
                const ssize_t Got = ::recv(Client, Buffer, sizeof Buffer, 0);
                if (Got <= 0)
                    break;
                Head.append(Buffer, Got);
            }
            // Skips the five characters "GET /" and reads up to the next space, so "GET /1024
            // HTTP/1.1" gives 1024; a path that is not a number gives 0 and an empty body.
            const qint64 Bytes = Head.mid(5, Head.indexOf(' ', 5) - 5).toLongLong();
            const QByteArray Answer = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(Bytes)
                                    + "\r\nConnection: close\r\n\r\n";
            bool Ok = ::send(Client, Answer.constData(), Answer.size(), MSG_NOSIGNAL) == Answer.size();
            for (qint64 Left = Bytes; Ok && Left > 0;) {
                // A short send subtracts only what went out and the next send starts again at the
                // block's beginning, which is harmless because every byte of the body is 'd'.
                const ssize_t Sent = ::send(Client, Block.constData(), size_t(std::min<qint64>(Left, Block.size())), MSG_NOSIGNAL);
                Ok = Sent > 0;
                Left -= Sent;
            }
            ::close(Client);
        }
    }

    int FSocket = -1;
    quint16 FPort = 0;
    // Atomic because the destructor writes it while the server thread reads it.
    std::atomic<bool> FStopping{false};
    std::thread FThread;
};

// A "Vm...:" figure of /proc/self/status in KiB; -1 when absent.
qint64 StatusKiB(const char *Name)
{
    QFile Status(QStringLiteral("/proc/self/status"));
    if (!Status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &Line : Status.readAll().split('\n'))
        if (Line.startsWith(Name))
            return Line.mid(qstrlen(Name)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// ---- The child: one warm-up fetch, then the measured one. Prints "<ms> <events> <growth KiB>".
int FetchChild(int argc, char **argv)
{
    // argv[2] to argv[4] are the warm-up URL, the measured URL and the target folder, in the order
    // RunOurs passes them; main has already checked there are five arguments.
    QCoreApplication App(argc, argv);
    const QString Small = QString::fromLocal8Bit(argv[2]);
    const QString Large = QString::fromLocal8Bit(argv[3]);
    const QString Folder = QString::fromLocal8Bit(argv[4]);
    int Events = 0;
    auto Fetch = [&](const QString &Url, const QString &Name) {
        TIEDownload Download;
        Download.OpenDownloadFolder = false;
        Download.OnProgress = [&Events](TBSCB *, quint32, quint32, quint32 Status, quint32, const QString &,
                                        const QString &, const QString &, const QString &, const QString &,
                                        const QString &, const QString &) {
            // Only notifications carrying data are counted, so other status changes do not raise
            // the rate.
            if (Status == quint32(TDownloadStatus::DownloadingData))
                ++Events;
        };
        Download.Go(Url, Name, Folder);
    };
    // Libraries, the transfer thread and the first allocations come in here, not in the figure.
    Fetch(Small, QStringLiteral("warm-up"));
    // The warm-up's notifications are dropped so that only the measured fetch's are printed.
    Events = 0;
    // From here the peak is the present size; what the fetch adds on top is its growth.
    QFile ClearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs sets the peak (VmHWM) back to the present resident size; if that
    // fails, the baseline is the earlier peak and only growth beyond it is reported.
    const bool PeakReset = ClearRefs.open(QIODevice::WriteOnly) && ClearRefs.write("5") == 1;
    ClearRefs.close();
    const qint64 Before = PeakReset ? StatusKiB("VmRSS:") : StatusKiB("VmHWM:");
    QElapsedTimer Clock;
    Clock.start();
    Fetch(Large, QStringLiteral("large.bin"));
    const qint64 Ms = Clock.elapsed();
    const qint64 Growth = StatusKiB("VmHWM:") - Before;
    std::printf("%lld %d %lld\n", static_cast<long long>(Ms), Events, static_cast<long long>(Growth));
    return 0;
}

double Median(QList<double> Values)
{
    std::sort(Values.begin(), Values.end());
    // Values is a copy, so the caller's lists keep their round order; with an even count this
    // picks the upper middle.
    return Values[Values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && qstrcmp(argv[1], "--fetch") == 0)
        return FetchChild(argc, argv);

    QCoreApplication App(argc, argv);
    qint64 MiB = 256;
    if (argc > 1)
        MiB = QByteArray(argv[1]).toLongLong();
    else if (qEnvironmentVariableIsSet("TOLVANE_DOWNLOAD_BENCH_MIB"))
        MiB = qEnvironmentVariableIntValue("TOLVANE_DOWNLOAD_BENCH_MIB");
    if (MiB <= 0) {
        std::fprintf(stderr, "usage: bench_download [MiB]\n");
        return 2;
    }
    // 256 MiB becomes 268,435,456 bytes.
    const qint64 Bytes = MiB << 20;

    TStreamServer Server;
    // Made under the current folder so both tools write to the same file system; QTemporaryDir
    // removes it when main returns.
    QTemporaryDir Dir(QDir::current().filePath(QStringLiteral("bench-download-XXXXXX")));
    if (!Dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    const QString Target = Dir.filePath(QStringLiteral("large.bin"));

    QList<double> OurSeconds, CurlSeconds, Growths, EventRates;
    bool Complete = true;
    // The two take turns at going first, so that neither always meets the disk's write-back of
    // the other's file.
    auto RunOurs = [&] {
        QProcess Child;
        Child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--fetch"), Server.Url(1024), Server.Url(Bytes), Dir.path()});
        Child.waitForFinished(-1);
        const QList<QByteArray> Figures = Child.readAllStandardOutput().trimmed().split(' ');
        // A round counts as complete only with exit code 0, exactly three figures and a file of
        // the full size; the figures are still appended either way.
        Complete &= Child.exitCode() == 0 && Figures.size() == 3 && QFileInfo(Target).size() == Bytes;
        // At least 1 ms, so the event rate never divides by zero: 0 ms becomes 0.001 s.
        const double Seconds = qMax(1.0, Figures.value(0).toDouble()) / 1000.0;
        OurSeconds.append(Seconds);
        EventRates.append(Figures.value(1).toDouble() / Seconds);
        // The child reports KiB; this turns them into MiB.
        Growths.append(Figures.value(2).toDouble() / 1024.0);
        // Removing the file lets the next tool start without an existing target.
        QFile::remove(Target);
        return true;
    };
    auto RunCurl = [&] {
        QProcess Curl;
        Curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), Target,
                                            QStringLiteral("-w"), QStringLiteral("%{time_total}"), Server.Url(Bytes)});
        if (!Curl.waitForFinished(-1) || Curl.exitCode() != 0)
            return false;
        Complete &= QFileInfo(Target).size() == Bytes;
        // curl prints time_total in seconds, with a decimal comma under some locales, hence the
        // replace; at least 1 ms.
        CurlSeconds.append(qMax(0.001, Curl.readAllStandardOutput().trimmed().replace(',', '.').toDouble()));
        QFile::remove(Target);
        return true;
    };
    for (int Round = 0; Round < Rounds; ++Round) {
        // Odd rounds put curl first. The && skips the second tool once the first fails, and
        // because RunOurs always returns true, a false result can only come from curl.
        const bool CurlRan = Round % 2 ? RunCurl() && RunOurs() : RunOurs() && RunCurl();
        if (!CurlRan) {
            std::fprintf(stderr, "the curl tool did not run (is the package curl installed?)\n");
            return 2;
        }
    }
    if (!Complete) {
        std::fprintf(stderr, "a fetch did not store the whole file\n");
        return 1;
    }

    const double Ours = Median(OurSeconds), Theirs = Median(CurlSeconds);

    const double Mb = double(Bytes) / (1 << 20);
    std::printf("download of %lld MiB from 127.0.0.1, median of %d rounds\n", static_cast<long long>(MiB), Rounds);
    for (int I = 0; I < Rounds; ++I)
        std::printf("  round %d: curl tool %.3f s, TIEDownload %.3f s\n", I + 1, CurlSeconds[I], OurSeconds[I]);
    std::printf("  curl tool      %8.3f s  %8.1f MiB/s\n", Theirs, Mb / Theirs);
    std::printf("  TIEDownload    %8.3f s  %8.1f MiB/s\n", Ours, Mb / Ours);
    // Greater than 1 means the downloader took less time than curl.
    std::printf("  throughput ratio (TIEDownload / curl): %.2fx (target >= 0.9x)\n", Theirs / Ours);
    std::printf("  peak memory growth during the fetch: %.1f MiB (largest of rounds %.1f MiB; target < 32 MiB)\n",
                Median(Growths), *std::max_element(Growths.cbegin(), Growths.cend()));
    std::printf("  progress notifications with data per second: %.1f (at most about 10; the final one not counted)\n",
                Median(EventRates));
    return 0;
}
