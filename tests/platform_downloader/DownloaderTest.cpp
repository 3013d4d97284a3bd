// The downloader against a local server: what it sends, where and when the file lands, what
// stays on disk after a failure or a cancel, and its progress notifications.
#include "platform/cookiestore/InternetCookieStore.h"
#include "platform/downloader/DownloadText.h"
#include "platform/downloader/TIEDownload.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/QtPrinters.h"
#include "tests/web_http/NetFailurePrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace std::chrono_literals;

namespace {

struct TNotification
{
    qint64 Received;
    quint32 Status;
    QString StatusText, Speed, RemainingTime, Percent;
    qint64 At; // ms since the fetch began
};

QByteArray ReadFile(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
}

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QFile File(Path);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Bytes);
}

class Downloader : public ::testing::Test
{
protected:
    // A fetch with the downloader's defaults and no folder window; records every notification.
    // While it waits, Poll (when set) runs every millisecond on this thread, so that window
    // messages keep the wait busy as they do in the program.
    void Fetch(const QString &Url, const QString &FileName, const QString &Folder,
               const QStringList &ExtraLines = {}, std::function<void(TIEDownload &)> Poll = {})
    {
        TIEDownload Download;
        Download.OpenDownloadFolder = false;
        Download.AdditionalHeader.append(ExtraLines);
        QElapsedTimer Clock;
        Download.OnProgress = [&](TBSCB *, quint32 Received, quint32, quint32 Status, quint32, const QString &Text,
                                  const QString &, const QString &, const QString &Speed,
                                  const QString &Remaining, const QString &, const QString &Percent) {
            Notes.append({Received, Status, Text, Speed, Remaining, Percent, Clock.elapsed()});
        };
        QTimer Timer;
        if (Poll) {
            QObject::connect(&Timer, &QTimer::timeout, [&] { Poll(Download); });
            Timer.start(1);
        }
        Clock.start();
        Download.Go(Url, FileName, Folder);
        Elapsed = Clock.elapsed();
        EXPECT_FALSE(Download.Busy());
        Stored = Download.Stored();
        Error = Download.LastError();
        EXPECT_EQ(Stored, Error.Kind == TDownloadFailure::None);
    }

    QList<TNotification> DataNotes() const
    {
        QList<TNotification> Result;
        for (const TNotification &N : Notes)
            if (N.Status == quint32(TDownloadStatus::DownloadingData))
                Result.append(N);
        return Result;
    }

    // A poll for Fetch: the user cancels once a notification has reported Bytes received.
    std::function<void(TIEDownload &)> CancelOnceReported(qint64 Bytes, bool &Cancelled) const
    {
        return [this, Bytes, &Cancelled](TIEDownload &Download) {
            const QList<TNotification> Data = DataNotes();
            if (!Cancelled && !Data.isEmpty() && Data.last().Received >= Bytes) {
                Download.CancelAll();
                Cancelled = true;
            }
        };
    }

    // The files of the folder, hidden ones included.
    static QStringList Entries(const QString &Folder)
    {
        return QDir(Folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir Dir;
    QList<TNotification> Notes;
    qint64 Elapsed = 0;
    bool Stored = false; // what the downloader says of the last fetch
    TDownloadError Error;
};

ServerReply File(const QByteArray &Body)
{
    return ServerReply::Answer(200, "OK", {}, Body);
}

// A file that comes in Chunks pieces of Size bytes, each after a pause; with Length false the
// answer gives no size and the end of the connection ends the file.
ServerReply PacedFile(int Chunks, int Size, std::chrono::milliseconds Pause, bool Length = true)
{
    QByteArray Head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
    if (Length)
        Head += "Content-Length: " + QByteArray::number(qint64(Chunks) * Size) + "\r\n";
    ServerReply Reply = ServerReply::Raw(Head + "\r\n");
    for (int I = 0; I < Chunks; ++I)
        Reply.Pause(Pause).Send(QByteArray(Size, 'p'));
    return Reply;
}

} // namespace

TEST_F(Downloader, SendsTheHeaderLinesAndTheHostsCookiesAndStoresTheFile)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("file body"); });
    InternetSetCookie(Server.Url(QStringLiteral("/ftn")), QStringLiteral("FTN5K"), QStringLiteral("c0ffee"));
    const QString Folder = Dir.filePath(QStringLiteral("new/sub")); // does not exist yet

    Fetch(Server.Url(QStringLiteral("/ftn/a%20b.bin")), QStringLiteral("a b.bin"), Folder,
          {QStringLiteral("Referer: http://group.test/group")});

    EXPECT_EQ(ReadFile(Folder + QStringLiteral("/a b.bin")), "file body");
    EXPECT_EQ(Entries(Folder), QStringList{QStringLiteral("a b.bin")});
    ASSERT_EQ(Server.RequestCount(), 1);
    const RecordedRequest Request = Server.Requests().at(0);
    EXPECT_EQ(Request.Method, "GET");
    EXPECT_EQ(Request.Target, "/ftn/a%20b.bin");
    EXPECT_EQ(Request.Header("Cookie"), "FTN5K=c0ffee");
    EXPECT_EQ(Request.Header("Referer"), "http://group.test/group");
    EXPECT_TRUE(Request.Header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    // The new downloader's own line first, then the added one.
    EXPECT_LT(Request.Head.indexOf("Content-Type:"), Request.Head.indexOf("Referer:"));
    EXPECT_FALSE(Request.Header("User-Agent").isEmpty());
}

TEST_F(Downloader, ARedirectionToAnotherKindOfServerIsNotFollowed)
{
    // An answer may send the fetch on to HTTP(S) addresses only, not to FTP, files or the like.
    const QByteArray Targets[] = {"ftp://127.0.0.1:%1/x", "file:///etc/hostname", "gopher://127.0.0.1:%1/x"};
    for (const QByteArray &Target : Targets) {
        Notes.clear();
        LocalHttpServer Server([&Target](const RecordedRequest &, int) {
            return ServerReply::Answer(302, "Found", {{"Location", QByteArray(Target)}}, "moved");
        });
        const QByteArray Location = QByteArray(Target).replace("%1", QByteArray::number(Server.Port()));
        LocalHttpServer Redirector([&Location](const RecordedRequest &, int) {
            return ServerReply::Answer(302, "Found", {{"Location", Location}}, "moved");
        });

        Fetch(Redirector.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path());

        EXPECT_FALSE(Stored) << Target.constData();
        EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("f.bin")))) << Target.constData();
        EXPECT_EQ(Server.RequestCount(), 0) << Target.constData();
    }
}

TEST_F(Downloader, FollowsRedirectionsAndSendsCookiesOnlyToTheirHost)
{
    LocalHttpServer *ServerRef = nullptr;
    LocalHttpServer Server([&ServerRef](const RecordedRequest &Request, int) {
        if (Request.Target == "/first") {
            // Another host name for the same server: the cookie kept for 127.0.0.1 stays home.
            const QByteArray Next = "http://localhost:" + QByteArray::number(ServerRef->Port()) + "/second";
            return ServerReply::Answer(302, "Found", {{"Location", Next}}, "moved");
        }
        return File("second body");
    });
    ServerRef = &Server;
    InternetSetCookie(Server.Url(), QStringLiteral("FTN5K"), QStringLiteral("v1"));

    Fetch(Server.Url(QStringLiteral("/first")), QStringLiteral("f.bin"), Dir.path());

    EXPECT_TRUE(Stored);
    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("f.bin"))), "second body");
    ASSERT_EQ(Server.RequestCount(), 2);
    EXPECT_EQ(Server.Requests().at(0).Header("Cookie"), "FTN5K=v1");
    EXPECT_FALSE(Server.Requests().at(1).HasHeader("Cookie"));
    EXPECT_EQ(Server.Requests().at(1).Header("Referer"), QByteArray());
    // The redirection is told, as a notification without data.
    bool SawRedirect = false;
    for (const TNotification &N : Notes)
        if (N.Status == quint32(TDownloadStatus::Redirecting)) {
            SawRedirect = true;
            EXPECT_TRUE(N.StatusText.endsWith(QStringLiteral("/second")));
            EXPECT_TRUE(N.Percent.isEmpty() && N.Speed.isEmpty() && N.RemainingTime.isEmpty());
        }
    EXPECT_TRUE(SawRedirect);
}

TEST_F(Downloader, HostileNamesAreStoredInsideTheFolder)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("x"); });
    const QString Folder = Dir.filePath(QStringLiteral("in/deep"));
    const QString Names[] = {QStringLiteral("../../x"), QStringLiteral("/etc/x"), QStringLiteral("a/b"),
                             QStringLiteral(".."), QString(), QStringLiteral("bell\a")};
    QStringList Expected;
    for (const QString &Name : Names) {
        Fetch(Server.Url(QStringLiteral("/f")), Name, Folder);
        Expected.append(ContainedFileName(Name)); // the mapping itself: DownloadTextTest
    }

    Expected.sort();
    EXPECT_EQ(Entries(Folder), Expected);
    // Nothing beside or above the folder.
    EXPECT_EQ(Entries(Dir.filePath(QStringLiteral("in"))), QStringList());
    EXPECT_EQ(Entries(Dir.path()), QStringList());
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("in/x"))));
}

TEST_F(Downloader, AFailedFetchLeavesAnExistingFileAsItWasAndSaysWhy)
{
    const struct {
        const char *What;
        ServerReply Reply;
        TDownloadFailure Kind;
        long Code; // HTTP status or libcurl's code
        TNetFailure Net;
    } Cases[] = {
        {"not found", ServerReply::Answer(404, "Not Found", {}, "no such file"), TDownloadFailure::HttpStatus, 404,
         TNetFailure::None},
        {"server error", ServerReply::Answer(500, "Internal Server Error", {}, "broken"), TDownloadFailure::HttpStatus,
         500, TNetFailure::None},
        // A redirection with nowhere to go is no file either.
        {"redirection without Location", ServerReply::Answer(302, "Found", {}, "moved"), TDownloadFailure::HttpStatus,
         302, TNetFailure::None},
        // The server closed the connection before the whole body: the answer is incomplete.
        {"cut short", ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\nonly this"),
         TDownloadFailure::Transfer, 18 /* CURLE_PARTIAL_FILE */, TNetFailure::Incomplete},
        {"broken chunks", ServerReply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"),
         TDownloadFailure::Transfer, 18, TNetFailure::Incomplete},
        {"no answer at all", ServerReply::Raw(""), TDownloadFailure::Transfer, 52 /* CURLE_GOT_NOTHING */,
         TNetFailure::ConnectionCut},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        LocalHttpServer Server([&C](const RecordedRequest &, int) { return C.Reply; });
        const QString Target = Dir.filePath(QStringLiteral("kept.bin"));
        WriteFile(Target, "old contents");

        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("kept.bin"), Dir.path());

        EXPECT_EQ(Server.RequestCount(), 1);
        EXPECT_FALSE(Stored);
        EXPECT_EQ(Error.Kind, C.Kind);
        EXPECT_EQ(Error.Code, C.Code);
        EXPECT_EQ(Error.Net, C.Net);
        EXPECT_EQ(Error.Text.isEmpty(), C.Kind == TDownloadFailure::HttpStatus) << Error.Text.toStdString();
        EXPECT_EQ(ReadFile(Target), "old contents");
        EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("kept.bin")});
        // Nothing stored: no notification ends the data.
        for (const TNotification &N : Notes)
            EXPECT_NE(N.Status, quint32(TDownloadStatus::EndDownloadData));
    }

    // An address where nothing listens, and one with a file name that a 404 would have made.
    Fetch(QStringLiteral("http://127.0.0.1:%1/f").arg(LocalHttpServer::ClosedPort()), QStringLiteral("new.bin"), Dir.path());
    EXPECT_EQ(Error.Kind, TDownloadFailure::Transfer);
    EXPECT_EQ(Error.Code, 7); // CURLE_COULDNT_CONNECT
    EXPECT_EQ(Error.Net, TNetFailure::NoConnection);
    EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("kept.bin")});
}

TEST_F(Downloader, AFolderThatCannotTakeAFileFailsBeforeAnythingIsSent)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("body"); });
    WriteFile(Dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    const TLockedFolder Locked(Dir.filePath(QStringLiteral("locked")));
    const struct {
        const char *What;
        QString Folder;
    } Cases[] = {
        {"locked folder", Locked.Path()},
        {"folder under a file", Dir.filePath(QStringLiteral("plain/sub"))},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        if (C.Folder.isEmpty())
            continue; // no way to lock a folder here
        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), C.Folder);
        EXPECT_EQ(Error.Kind, TDownloadFailure::Folder);
        EXPECT_NE(Error.Code, 0);
        EXPECT_FALSE(Error.Text.isEmpty());
    }
    EXPECT_EQ(Server.RequestCount(), 0);
}

TEST_F(Downloader, AStalledTransferFailsWhileASlowOneGoesOn)
{
    const long StallBefore = TIEDownload::StallSeconds();
    TIEDownload::SetStallSeconds(1);
    const auto Restore = qScopeGuard([StallBefore] { TIEDownload::SetStallSeconds(StallBefore); });
    LocalHttpServer Server([](const RecordedRequest &Request, int) {
        if (Request.Target == "/slow")
            return PacedFile(4, 10, 400ms); // never a second without data
        // The head, then silence on an open connection.
        return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n").HoldOpen();
    });
    const QString Target = Dir.filePath(QStringLiteral("kept.bin"));
    WriteFile(Target, "old contents");

    Fetch(Server.Url(QStringLiteral("/stall")), QStringLiteral("kept.bin"), Dir.path());
    EXPECT_FALSE(Stored);
    EXPECT_EQ(Error.Kind, TDownloadFailure::Transfer);
    EXPECT_EQ(Error.Code, 28); // CURLE_OPERATION_TIMEDOUT
    // The connection stood: the low-speed limit ended it, not the connect time-out.
    EXPECT_EQ(Error.Net, TNetFailure::Stalled);
    EXPECT_LT(Elapsed, 10000);
    EXPECT_EQ(ReadFile(Target), "old contents");

    Fetch(Server.Url(QStringLiteral("/slow")), QStringLiteral("kept.bin"), Dir.path());
    EXPECT_TRUE(Stored);
    EXPECT_GE(Elapsed, 1500);
    EXPECT_EQ(ReadFile(Target), QByteArray(40, 'p'));
}

TEST_F(Downloader, CancelStopsAWaitingFetchAtOnceAndKeepsTheOldFile)
{
    LocalHttpServer Server([](const RecordedRequest &, int) {
        // Half of the file, then nothing more until the server stops.
        ServerReply Reply = ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + QByteArray(1000, 'n'));
        Reply.HoldOpen();
        return Reply;
    });
    const QString Target = Dir.filePath(QStringLiteral("kept.bin"));
    WriteFile(Target, "old contents");
    bool Cancelled = false;

    // Once half the file has been reported, the user cancels.
    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("kept.bin"), Dir.path(), {}, CancelOnceReported(1000, Cancelled));

    EXPECT_TRUE(Cancelled);
    // A cancelled fetch stored nothing, whatever it had received.
    EXPECT_FALSE(Stored);
    EXPECT_EQ(Error.Kind, TDownloadFailure::Cancelled);
    EXPECT_EQ(ReadFile(Target), "old contents");
    EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("kept.bin")});
    ASSERT_FALSE(DataNotes().isEmpty());
    EXPECT_EQ(DataNotes().last().Percent, QStringLiteral("50.0 %"));
}

TEST_F(Downloader, ACancelDuringAnAnswerOfUnknownSizeStoresNothing)
{
    // Without an announced size the end of the body is the end of its chunks, or of the
    // connection: the cancel's shutting the connection down must not pass for either.
    const struct {
        const char *What;
        QByteArray Answer; // the head and the first part of the body; the server then waits
    } Answers[] = {
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3e8\r\n" + QByteArray(1000, 'c') + "\r\n"},
        {"ended by the connection", "HTTP/1.0 200 OK\r\n\r\n" + QByteArray(1000, 'c')},
    };
    for (const auto &A : Answers) {
        for (const bool Existing : {false, true}) {
            SCOPED_TRACE(testing::Message() << A.What << (Existing ? ", over an existing file" : ", a new file"));
            Notes.clear();
            LocalHttpServer Server([&A](const RecordedRequest &, int) { return ServerReply::Raw(A.Answer).HoldOpen(); });
            const QString Target = Dir.filePath(QStringLiteral("half.bin"));
            QFile::remove(Target);
            if (Existing)
                WriteFile(Target, "old contents");
            bool Cancelled = false;

            Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("half.bin"), Dir.path(), {},
                  CancelOnceReported(1000, Cancelled));

            EXPECT_TRUE(Cancelled);
            EXPECT_FALSE(Stored);
            EXPECT_EQ(Error.Kind, TDownloadFailure::Cancelled);
            EXPECT_EQ(Entries(Dir.path()), Existing ? QStringList{QStringLiteral("half.bin")} : QStringList());
            if (Existing) {
                EXPECT_EQ(ReadFile(Target), "old contents");
            }
            for (const TNotification &N : Notes)
                EXPECT_NE(N.Status, quint32(TDownloadStatus::EndDownloadData));
        }
    }
}

TEST_F(Downloader, AFolderInPlaceOfTheFileFailsThisFileOnly)
{
    // The file's name is taken by a folder: the final rename fails. The next file can still go
    // to the same folder, so the failure is the file's, and nothing of it is left behind.
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("body"); });
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("a.txt")));
    WriteFile(Dir.filePath(QStringLiteral("a.txt/inside")), "kept");

    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("a.txt"), Dir.path());

    EXPECT_FALSE(Stored);
    EXPECT_EQ(Error.Kind, TDownloadFailure::File);
    EXPECT_EQ(Error.Code, EISDIR);
    EXPECT_FALSE(Error.Text.isEmpty());
    EXPECT_EQ(Error.Net, TNetFailure::None);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("a.txt/inside"))), "kept");

    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("b.txt"), Dir.path());
    EXPECT_TRUE(Stored);
}

TEST_F(Downloader, CancelWithoutAFetchDoesNothing)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("body"); });
    TIEDownload Download;
    Download.OpenDownloadFolder = false;
    Download.CancelAll();
    EXPECT_FALSE(Download.Busy());
    // The same downloader fetches normally afterwards.
    Download.Go(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path());
    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("f.bin"))), "body");
}

TEST_F(Downloader, ALineBreakInACookieOrHeaderFailsTheFetchBeforeAnythingIsSent)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return File("body"); });
    const QString Cookie = QStringLiteral("FTN5K");
    const QString Bad[] = {QStringLiteral("v\r\nX-Injected: 1"), QStringLiteral("v\nX"),
                           QStringLiteral("v") + QChar(0) + QStringLiteral("w")};
    for (const QString &Value : Bad) {
        InternetSetCookie(Server.Url(), Cookie, Value);
        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path());
        EXPECT_EQ(Error.Kind, TDownloadFailure::Transfer);
        EXPECT_EQ(Error.Net, TNetFailure::Other);
    }
    InternetSetCookie(Server.Url(), Cookie, QStringLiteral("good"));
    for (const QString &Value : Bad) {
        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path(), {QStringLiteral("Referer: ") + Value});
        EXPECT_EQ(Error.Net, TNetFailure::Other);
    }

    EXPECT_EQ(Server.RequestCount(), 0);
    EXPECT_EQ(Entries(Dir.path()), QStringList());

    // With the cookie mended the same fetch goes through.
    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path());
    ASSERT_EQ(Server.RequestCount(), 1);
    EXPECT_EQ(Server.Requests().at(0).Header("Cookie"), "FTN5K=good");
}

TEST_F(Downloader, ProgressTextsOfAFileOfKnownSize)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return PacedFile(4, 1000, 150ms); });

    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("k.bin"), Dir.path());

    ASSERT_GE(Notes.size(), 3);
    // First the request going out: no data, so no texts.
    EXPECT_EQ(Notes.first().Status, quint32(TDownloadStatus::Connecting));
    EXPECT_EQ(Notes.first().Percent + Notes.first().Speed + Notes.first().RemainingTime, QString());
    const QRegularExpression Percent(QStringLiteral("^\\d{1,3}\\.\\d %$"));
    const QRegularExpression Speed(QStringLiteral("^\\d+\\.\\d kb/sec$"));
    const QRegularExpression Clock(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    const QList<TNotification> Data = DataNotes();
    ASSERT_FALSE(Data.isEmpty());
    for (const TNotification &N : Data) {
        EXPECT_TRUE(Percent.match(N.Percent).hasMatch()) << N.Percent.toStdString();
        EXPECT_TRUE(Speed.match(N.Speed).hasMatch()) << N.Speed.toStdString();
        EXPECT_TRUE(Clock.match(N.RemainingTime).hasMatch()) << N.RemainingTime.toStdString();
    }
    // The last notification ends the data.
    const TNotification &Last = Notes.last();
    EXPECT_EQ(Last.Status, quint32(TDownloadStatus::EndDownloadData));
    EXPECT_EQ(Last.Percent, QStringLiteral("100%"));
    EXPECT_TRUE(Speed.match(Last.Speed).hasMatch());
    EXPECT_EQ(Last.RemainingTime, QStringLiteral("00:00:00"));
}

TEST_F(Downloader, ProgressTextsOfAFileOfUnknownSize)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return PacedFile(3, 1000, 150ms, false); });

    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("u.bin"), Dir.path());

    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("u.bin"))), QByteArray(3000, 'p'));
    const QList<TNotification> Data = DataNotes();
    ASSERT_FALSE(Data.isEmpty());
    for (const TNotification &N : Data) {
        EXPECT_EQ(N.Percent, QString());
        EXPECT_EQ(N.RemainingTime, QString());
        EXPECT_TRUE(N.Speed.endsWith(QStringLiteral(" kb/sec")));
    }
    EXPECT_EQ(Notes.last().Status, quint32(TDownloadStatus::EndDownloadData));
    EXPECT_EQ(Notes.last().Percent, QStringLiteral("100%"));
}

TEST_F(Downloader, AFastTransferIsReportedAtMostTenTimesASecond)
{
    LocalHttpServer Server([](const RecordedRequest &, int) { return PacedFile(300, 1000, 1ms); });

    // A timer keeps window messages coming throughout, as in the program: the wait wakes for
    // each, and must still not report more often.
    int Polls = 0;
    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("f.bin"), Dir.path(), {},
          [&Polls](TIEDownload &) { ++Polls; });
    EXPECT_GT(Polls, 20);

    EXPECT_EQ(ReadFile(Dir.filePath(QStringLiteral("f.bin"))).size(), 300000);
    const QList<TNotification> Data = DataNotes();
    ASSERT_FALSE(Data.isEmpty());
    // Notifications with data are 100 ms apart, however fast the data comes. The handler reads
    // its clock a little after the downloader decided to raise, and a busy machine may delay one
    // handler more than the next: a few milliseconds are allowed (a notification per chunk would
    // come about 1 ms apart).
    for (qsizetype I = 1; I < Data.size(); ++I)
        EXPECT_GE(Data[I].At - Data[I - 1].At, 90) << I;
    EXPECT_LE(Data.size(), Elapsed / 100 + 1);
}

TEST_F(Downloader, AFileLargerThanTheWriteBackStepIsStoredOrCancelledInTheMiddle)
{
    // 12 MiB in pieces of 1 MiB: the write-back thread is woken at 4 and 8 MiB. The cancelled
    // fetch gets half, then waits, and is stopped while the thread has work handed to it.
    const int Piece = 1 << 20;
    const int Pieces = 12;
    const QByteArray Head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(qint64(Piece) * Pieces)
                          + "\r\nConnection: close\r\n\r\n";
    const struct {
        const char *What;
        bool Cancel;
    } Cases[] = {{"stored", false}, {"cancelled at half", true}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Notes.clear();
        LocalHttpServer Server([&](const RecordedRequest &, int) {
            ServerReply Reply = ServerReply::Raw(Head);
            for (int I = 0; I < (C.Cancel ? Pieces / 2 : Pieces); ++I)
                Reply.Pause(2ms).Send(QByteArray(Piece, char('a' + I)));
            if (C.Cancel)
                Reply.HoldOpen();
            return Reply;
        });
        const QString Target = Dir.filePath(QStringLiteral("large.bin"));
        WriteFile(Target, "old contents");
        bool Cancelled = false;

        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("large.bin"), Dir.path(), {},
              C.Cancel ? CancelOnceReported(qint64(Piece) * Pieces / 2, Cancelled) : std::function<void(TIEDownload &)>());

        EXPECT_EQ(Cancelled, C.Cancel);
        EXPECT_EQ(Stored, !C.Cancel);
        EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("large.bin")});
        if (C.Cancel) {
            EXPECT_EQ(Error.Kind, TDownloadFailure::Cancelled);
            EXPECT_EQ(ReadFile(Target), "old contents");
        } else {
            const QByteArray Body = ReadFile(Target);
            ASSERT_EQ(Body.size(), qint64(Piece) * Pieces);
            for (int I = 0; I < Pieces; ++I)
                EXPECT_EQ(Body.mid(qint64(I) * Piece, Piece), QByteArray(Piece, char('a' + I))) << I;
        }
    }
}

TEST_F(Downloader, ACancelOnceTheWholeAnswerIsInStillStoresTheFile)
{
    // The cancel lands while the exchange ends, before the file takes its name and after: each
    // time the old file has been (or is about to be) replaced, and the downloader says so. Only a
    // body of announced size has a moment at which it is whole while the exchange is not over.
    const QByteArray Announced = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nnew contents";
    const QByteArray Chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc\r\nnew contents\r\n0\r\n\r\n";
    const QByteArray EndedByClose = "HTTP/1.0 200 OK\r\n\r\nnew contents";
    const struct {
        const char *What;
        QByteArray Answer;
        bool HeldOpen; // the connection stays open after the answer, else the server closes it
        TBSCB::TStage Stage;
    } Cases[] = {
        {"announced size, body complete", Announced, true, TBSCB::TStage::BodyComplete},
        {"announced size, flushed", Announced, true, TBSCB::TStage::Flushed},
        {"announced size, renamed", Announced, true, TBSCB::TStage::Renamed},
        {"chunked, flushed", Chunked, true, TBSCB::TStage::Flushed},
        {"ended by the connection, flushed", EndedByClose, false, TBSCB::TStage::Flushed},
        {"ended by the connection, renamed", EndedByClose, false, TBSCB::TStage::Renamed},
    };
    const auto Unhook = qScopeGuard([] { TBSCB::SetStageHook({}); });
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        Notes.clear();
        LocalHttpServer Server([&C](const RecordedRequest &, int) {
            ServerReply Reply = ServerReply::Raw(C.Answer);
            return C.HeldOpen ? Reply.HoldOpen() : Reply;
        });
        const QString Target = Dir.filePath(QStringLiteral("kept.bin"));
        WriteFile(Target, "old contents");
        // The transfer thread waits at the stage until the user's cancel has been given.
        std::mutex Lock;
        std::condition_variable Given;
        std::atomic<bool> Reached{false};
        bool Cancelled = false;
        TBSCB::SetStageHook([&](TBSCB::TStage At) {
            if (At != C.Stage)
                return;
            Reached = true;
            std::unique_lock<std::mutex> Hold(Lock);
            Given.wait_for(Hold, 10s, [&] { return Cancelled; });
        });

        Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("kept.bin"), Dir.path(), {},
              [&](TIEDownload &Download) {
                  if (!Reached)
                      return;
                  const std::lock_guard<std::mutex> Hold(Lock);
                  if (Cancelled)
                      return;
                  Download.CancelAll();
                  Cancelled = true;
                  Given.notify_all();
              });
        TBSCB::SetStageHook({});

        EXPECT_TRUE(Cancelled);
        EXPECT_TRUE(Stored);
        EXPECT_EQ(Error.Kind, TDownloadFailure::None);
        EXPECT_EQ(ReadFile(Target), "new contents");
        EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("kept.bin")});
        ASSERT_FALSE(Notes.isEmpty());
        EXPECT_EQ(Notes.last().Status, quint32(TDownloadStatus::EndDownloadData));
    }
}

TEST_F(Downloader, AStallShowsAsNoSpeedAndAnUnknownTimeUntilDataComesAgain)
{
    LocalHttpServer Server([](const RecordedRequest &, int) {
        return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nConnection: close\r\n\r\n")
            .Send(QByteArray(100000, 's'))
            .Pause(4500ms)
            .Send(QByteArray(100000, 's'))
            .Pause(400ms)
            .Send(QByteArray(100000, 's'));
    });

    Fetch(Server.Url(QStringLiteral("/f")), QStringLiteral("s.bin"), Dir.path());

    EXPECT_TRUE(Stored);
    const QList<TNotification> Data = DataNotes();
    qsizetype FirstStall = -1, LastStall = -1;
    for (qsizetype I = 0; I < Data.size(); ++I)
        if (Data[I].RemainingTime == DownloadUnknownTimeText()) {
            if (FirstStall < 0)
                FirstStall = I;
            LastStall = I;
        }
    ASSERT_GT(FirstStall, 0) << "no stall shown, or before any data";
    // Some 3 s after the first third came, then about once a second while nothing came.
    const TNotification &BeforeStall = Data[FirstStall - 1];
    EXPECT_EQ(BeforeStall.Received, 100000);
    EXPECT_GE(Data[FirstStall].At - BeforeStall.At, 2900);
    EXPECT_LT(Data[FirstStall].At - BeforeStall.At, 4000);
    for (qsizetype I = FirstStall; I <= LastStall; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Data[I].Speed, QStringLiteral("0.0 kb/sec"));
        EXPECT_EQ(Data[I].RemainingTime, DownloadUnknownTimeText());
        EXPECT_EQ(Data[I].Percent, QStringLiteral("33.3 %"));
        EXPECT_EQ(Data[I].Received, 100000);
        if (I > FirstStall) {
            EXPECT_GE(Data[I].At - Data[I - 1].At, 900);
        }
    }
    EXPECT_LE(LastStall - FirstStall + 1, 3);
    // Data again: the figures are back.
    ASSERT_LT(LastStall + 1, Data.size());
    const TNotification &After = Data[LastStall + 1];
    EXPECT_GT(After.Received, 100000);
    EXPECT_NE(After.Speed, QStringLiteral("0.0 kb/sec"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(After.RemainingTime).hasMatch())
        << After.RemainingTime.toStdString();
}
