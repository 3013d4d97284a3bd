// The download run of the main window against a local server that plays both the group space's
// address endpoint and the file host.
#include "app/uApplication.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"
#include "app/uMessageBox.h"
#include "platform/browser/TEmbeddedWB.h"
#include "platform/data/TField.h"
#include "platform/downloader/TIEDownload.h"
#include "platform/widgets/TBookmarkList.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ServerGate.h"
#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>
#include <optional>
#include <tuple>

using namespace std::chrono_literals;

namespace {

const char *const AddressPath = "/cgi-bin/group_share_get_downurl";

bool IsAddressRequest(const RecordedRequest &Request)
{
    return Request.Target.startsWith(AddressPath);
}

// The "pa" value of an address request as sent (still percent-encoded).
QByteArray QueryValue(const RecordedRequest &Request, const QByteArray &Name)
{
    const QByteArray Query = Request.Target.mid(Request.Target.indexOf('?') + 1);
    for (const QByteArray &Pair : Query.split('&'))
        if (Pair.startsWith(Name + '='))
            return Pair.mid(Name.size() + 1);
    return QByteArray("<absent>");
}

// The main window signed in against the local server, with its file table, the boxes it shows
// and the dialog it opens answered by the test.
class TScene
{
public:
    // Answer of the n-th address request (from 0); the default gives the file host's address on
    // this server and the cookie "ck<n>".
    std::function<ServerReply(const RecordedRequest &, int)> AddressAnswer;
    // Answer of a file request; the default sends "content of <path>".
    std::function<ServerReply(const RecordedRequest &)> FileAnswer;

    LocalHttpServer Server{[this](const RecordedRequest &Request, int) { return Serve(Request); }};
    TGate Gate;
    QTemporaryDir Dir;
    TFrmMain Form{QStringLiteral("127.0.0.1:%1").arg(Server.Port())};
    // Stands for the name the dialog proposed in PickedPath.
    static inline const QString Proposed = QStringLiteral("<proposed>");

    TMessageBoxRecorder Boxes;
    int DialogsShown = 0;
    QString ProposedName;
    // The path the user "picks" in the dialog (Proposed in it stands for the proposed name);
    // empty: cancel.
    QString PickedPath;
    // Runs every 2 ms while the run waits, with a view of what the window shows.
    std::function<void()> Poll;
    QStringList Pane1Seen, Pane2Seen;

    TScene()
    {
        AddressAnswer = [this](const RecordedRequest &, int Index) {
            return Json(QStringLiteral("{\"ec\":0,\"data\":{\"url\":\"%1\",\"cookie\":\"ck%2\"}}")
                            .arg(Server.Url(QStringLiteral("/ftn")))
                            .arg(Index));
        };
        FileAnswer = [](const RecordedRequest &Request) {
            return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
        };
        Form.ExecSaveDialog = [this] {
            ++DialogsShown;
            ProposedName = Form.dlgSave1->selectedFiles().value(0);
            if (PickedPath.isEmpty())
                return false;
            Form.dlgSave1->selectFile(QString(PickedPath).replace(Proposed, QFileInfo(ProposedName).fileName()));
            return true;
        };
        PickedPath = Dir.filePath(Proposed);
        Form.APP_QQ = QStringLiteral("10001");
        Form.APP_GTK = QStringLiteral("777");
        Form.COOKIE = QStringList{QStringLiteral("uin=o0010001"), QStringLiteral(" skey=abc")};
        QObject::connect(&FPoll, &QTimer::timeout, [this] {
            if (Pane1Seen.isEmpty() || Pane1Seen.last() != Form.RzStatusPane1->text())
                Pane1Seen.append(Form.RzStatusPane1->text());
            if (Pane2Seen.isEmpty() || Pane2Seen.last() != Form.RzStatusPane2->text())
                Pane2Seen.append(Form.RzStatusPane2->text());
            if (Poll)
                Poll();
        });
        FPoll.start(2);
    }

    ~TScene()
    {
        Gate.Open();
        Server.Stop();
    }

    static ServerReply Json(const QString &Text)
    {
        return ServerReply::Answer(200, "OK", {{"Content-Type", "text/html; charset=utf-8"},
                                               {"Set-Cookie", "fresh=1; path=/"}},
                                   Text.toUtf8());
    }

    // Each address answer sends its file to a path of its own on the file host, "/ftn<n>", so that
    // the bytes stored say which row they came for.
    void FileHostPerAddress()
    {
        AddressAnswer = [this](const RecordedRequest &, int Index) {
            return Json(QStringLiteral("{\"data\":{\"url\":\"%1\",\"cookie\":\"c\"}}")
                            .arg(Server.Url(QStringLiteral("/ftn%1").arg(Index))));
        };
    }

    // A file row; URL is the file's path on the service.
    TBookmark AddFile(const QString &Qun, const QString &FileName, const QString &Url = QStringLiteral("/104/abc"))
    {
        Form.MemTable1.AppendRecord({Qun, FileName, 1024, QStringLiteral("nick(10001)"),
                                     QStringLiteral("2015-03-01 10:00:00"), 3, QStringLiteral("永不过期"), Url});
        return Form.MemTable1.GetBookmark();
    }

    void Select(const QList<TBookmark> &Rows)
    {
        for (const TBookmark &Row : Rows)
            Form.DBGrid1->SelectedRows().Add(Row);
    }

    QList<RecordedRequest> Requests(bool Address) const
    {
        QList<RecordedRequest> Result;
        for (const RecordedRequest &R : Server.Requests())
            if (IsAddressRequest(R) == Address)
                Result.append(R);
        return Result;
    }

    QStringList Files() const
    {
        return QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A file of the folder, there before a run.
    bool WriteFile(const QString &Name, const QByteArray &Bytes) const
    {
        QFile File(Dir.filePath(Name));
        return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
    }

    QByteArray FileText(const QString &Name) const
    {
        QFile File(Dir.filePath(Name));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("<missing>");
    }

private:
    ServerReply Serve(const RecordedRequest &Request)
    {
        if (IsAddressRequest(Request)) {
            int Index = 0;
            for (const RecordedRequest &R : Server.Requests())
                Index += IsAddressRequest(R) ? 1 : 0;
            return AddressAnswer(Request, Index - 1);
        }
        return FileAnswer(Request);
    }

    QTimer FPoll;
};

const QString Stopped = QStringLiteral("下载过程中被用户终止，部分文件已下载！");
// The head of the closing message of a run that went through with files not stored, and its count.
QString Ended(int Stored, int Unstored)
{
    return QStringLiteral("下载结束。\n已下载 %1 个文件，以下 %2 个文件没有下载：").arg(Stored).arg(Unstored);
}
const QString AllDone = QStringLiteral("文件已经被全部下载完毕！");

} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT

    // The run is over and everything it disabled or filled is back.
    static void VerifyRestored(const TScene &S)
    {
        QVERIFY(S.Form.DBGrid1->isEnabled());
        QVERIFY(S.Form.DBGrid2->isEnabled());
        QVERIFY(!S.Form.DBGrid1->LayoutLocked());
        QVERIFY(S.Form.RzStatusPane1->text().isEmpty());
        QVERIFY(S.Form.RzStatusPane2->text().isEmpty());
        QVERIFY(S.Form.IED == nullptr);
    }

private Q_SLOTS:
    void oneRowAsksForTheAddressAndFetchesTheFile()
    {
        TScene S;
        S.AddFile(QStringLiteral("Other(1)"), QStringLiteral("other.txt"));
        const TBookmark Row = S.AddFile(QStringLiteral("My Group(12345)"), QStringLiteral("a b#1?50%文件.txt"),
                                        QStringLiteral("/104/a/b~c"));
        S.Select({Row});
        bool GridsDisabled = false, IedDuringFile = false;
        S.FileAnswer = [](const RecordedRequest &Request) {
            // Half, a pause, the rest: the progress line shows in between.
            ServerReply Reply = ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + QByteArray(1000, 'x'));
            Q_UNUSED(Request);
            return Reply.Pause(300ms).Send(QByteArray(1000, 'y'));
        };
        S.Poll = [&] {
            GridsDisabled |= !S.Form.DBGrid1->isEnabled() && !S.Form.DBGrid2->isEnabled() && S.Form.DBGrid1->LayoutLocked();
            if (S.Form.IED && !S.Requests(false).isEmpty())
                IedDuringFile = true;
        };

        S.Form.pmiD1->trigger();

        // No warning, no closing message; the dialog proposed the current row's name.
        QCOMPARE(S.Boxes.Requests.size(), 0);
        QCOMPARE(S.DialogsShown, 1);
        QCOMPARE(QFileInfo(S.ProposedName).fileName(), QStringLiteral("a b#1?50%文件.txt"));

        // The address request: account, group id, the path with "/" as "%2F" and nothing else
        // changed, a cache-buster, the token; the "/group" referer and the sign-in cookies.
        const QList<RecordedRequest> Asked = S.Requests(true);
        QCOMPARE(Asked.size(), 1);
        const RecordedRequest &A = Asked.first();
        QCOMPARE(QueryValue(A, "uin"), QByteArray("10001"));
        QCOMPARE(QueryValue(A, "groupid"), QByteArray("12345"));
        QCOMPARE(QueryValue(A, "pa"), QByteArray("%2F104%2Fa%2Fb~c"));
        QVERIFY(!QueryValue(A, "r").isEmpty());
        QCOMPARE(QueryValue(A, "charset"), QByteArray("utf-8"));
        QCOMPARE(QueryValue(A, "g_tk"), QByteArray("777"));
        QCOMPARE(A.Header("Referer"), "http://127.0.0.1:" + QByteArray::number(S.Server.Port()) + "/group");
        QCOMPARE(A.Header("Cookie"), QByteArray("uin=o0010001; skey=abc;"));
        // COOKIE took what the exchange handed back.
        QVERIFY(S.Form.COOKIE.join(QLatin1Char(';')).contains(QStringLiteral("fresh=1")));

        // The file: its name percent-encoded as UTF-8 after the file host's address, the download
        // cookie, the two header lines in order.
        const QList<RecordedRequest> Fetched = S.Requests(false);
        QCOMPARE(Fetched.size(), 1);
        const RecordedRequest &F = Fetched.first();
        QCOMPARE(F.Target, QByteArray("/ftn/a%20b%231%3F50%25%E6%96%87%E4%BB%B6.txt"));
        QCOMPARE(F.Header("Cookie"), QByteArray("FTN5K=ck0"));
        QCOMPARE(F.Header("Referer"), A.Header("Referer"));
        QVERIFY(F.Head.indexOf("Content-Type: application/x-www-form-urlencoded") < F.Head.indexOf("Referer:"));
        QCOMPARE(S.FileText(QStringLiteral("a b#1?50%文件.txt")), QByteArray(1000, 'x') + QByteArray(1000, 'y'));
        QCOMPARE(S.Files(), QStringList{QStringLiteral("a b#1?50%文件.txt")});

        // While it ran: grids disabled and held, the counter, the progress line, IED for the file.
        QVERIFY(GridsDisabled);
        QVERIFY(IedDuringFile);
        QVERIFY(S.Pane2Seen.contains(QStringLiteral("进度：1/1")));
        const QRegularExpression Line(QStringLiteral("^a b#1\\?50%文件\\.txt: \\d+\\.\\d % \\(\\d+\\.\\d kb/sec\\) - \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY2(std::any_of(S.Pane1Seen.cbegin(), S.Pane1Seen.cend(),
                             [&](const QString &T) { return Line.match(T).hasMatch(); }),
                 qPrintable(S.Pane1Seen.join(QLatin1Char('|'))));
        VerifyRestored(S);
        QCOMPARE(S.Form.DBGrid1->Tag(), 0);
        QCOMPARE(S.Form.MemTable1.GetBookmark(), Row);
    }

    void progressLineTexts()
    {
        TScene S;
        S.Form.DOWDLOADING_FILENAME = QStringLiteral("f.zip");
        const struct {
            const char *Percent, *Speed, *Remaining, *Expected;
        } Cases[] = {
            {"12.3 %", "40.0 kb/sec", "00:01:02", "f.zip: 12.3 % (40.0 kb/sec) - 00:01:02"},
            {"", "40.0 kb/sec", "", "f.zip:  (40.0 kb/sec) - "},        // size unknown
            // A stall: the downloader's figures replace the last ones as they come.
            {"12.3 %", "0.0 kb/sec", "", "f.zip: 12.3 % (0.0 kb/sec) - "},
            {"100%", "41.5 kb/sec", "00:00:00", "f.zip: 100% (41.5 kb/sec) - 00:00:00"}, // the end
            {"", "", "", "f.zip:  () - "},                              // no data
        };
        for (const auto &C : Cases) {
            S.Form.IEDownload1Progress(nullptr, 0, 0, 0, 0, QString(), QString(), QString(),
                                       QString::fromUtf8(C.Speed), QString::fromUtf8(C.Remaining),
                                       QString(), QString::fromUtf8(C.Percent));
            QCOMPARE(S.Form.RzStatusPane1->text(), QString::fromUtf8(C.Expected));
        }
    }

    // With no row selected the highlighted current row is what the user means: a run of that
    // one row, its file stored, no closing message, the progress counting one row.
    void noSelectedRowDownloadsTheCurrentRow()
    {
        TScene S;
        S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"));
        S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"), QStringLiteral("/104/b"));
        S.Form.MemTable1.First();
        S.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&S.Form));
        S.Form.BtnClear->setFocus();
        QCOMPARE(S.Form.DBGrid1->SelectedRows().Count(), 0);
        S.Form.pmiD1->trigger();
        QCOMPARE(S.DialogsShown, 1);
        QCOMPARE(S.Requests(true).size(), 1);
        QCOMPARE(S.Files(), QStringList{"a.txt"});
        QVERIFY(S.Pane2Seen.contains(QStringLiteral("进度：1/1")));
        QCOMPARE(S.Boxes.Requests.size(), 0);
        VerifyRestored(S);
        // The closing steps ran: the file grid has the focus.
        QTRY_VERIFY(S.Form.DBGrid1->hasFocus());
    }

    // One selected row that is not the current one: the dialog proposes the selected row's name
    // and that row's file is stored under it, never under the current row's name.
    void oneSelectedRowOtherThanTheCurrentOne()
    {
        TScene S;
        S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"), QStringLiteral("/104/a"));
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"), QStringLiteral("/104/b"))});
        S.Form.MemTable1.First();
        S.Form.pmiD1->trigger();
        QCOMPARE(S.DialogsShown, 1);
        QCOMPARE(QFileInfo(S.ProposedName).fileName(), QStringLiteral("b.txt"));
        QCOMPARE(S.Files(), QStringList{"b.txt"});
        QCOMPARE(S.FileText(QStringLiteral("b.txt")), QByteArray("content of /ftn/b.txt"));
    }

    // A row the service listed without a path: as the current row it does not keep the command
    // from fetching the selected rows, and in the run it fails with its reason, asking nothing.
    void aRowWithoutAPathFailsAndKeepsNoOtherFromBeingFetched()
    {
        TScene S;
        const TBookmark WithPath = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"), QStringLiteral("/104/b"));
        const TBookmark WithoutPath = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"), QString());
        {
            // Only the other row selected; the pathless row is current.
            S.Select({WithPath});
            S.Form.MemTable1.GotoBookmark(WithoutPath);
            S.Form.pmiD1->trigger();
            QCOMPARE(S.DialogsShown, 1);
            QCOMPARE(S.Files(), QStringList{"b.txt"});
            QCOMPARE(S.Boxes.Requests.size(), 0);
        }
        {
            // Both selected: the one without a path is told, the other is stored.
            QVERIFY(QFile::remove(S.Dir.filePath(QStringLiteral("b.txt"))));
            S.Select({WithPath, WithoutPath});
            S.Form.pmiD1->trigger();
            QCOMPARE(S.Files(), QStringList{"b.txt"});
            QCOMPARE(S.Requests(true).size(), 2);
            QCOMPARE(S.Boxes.Texts().value(1),
                     Ended(1, 1) + QStringLiteral("\na.txt：文件列表中没有它的文件路径"));
        }
    }

    void twoRowsWarningAndClosingMessage()
    {
        {
            // Cancel at the warning: no dialog, nothing else.
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
            S.Form.DBGrid1->SetTag(55);
            S.Boxes.AnswerOk = false;
            S.Form.pmiD1->trigger();
            QCOMPARE(S.Boxes.Requests.size(), 1);
            QCOMPARE(S.Boxes.Requests[0].Kind, TMessageBoxKind::HintOkCancel);
            QCOMPARE(S.Boxes.Requests[0].Caption, QStringLiteral("提示"));
            QCOMPARE(S.Boxes.Requests[0].Text, QStringLiteral("多文件下载时，所有已存在文件都会被覆盖！\r\n继续下载请按“确定”"));
            QCOMPARE(S.DialogsShown, 0);
            QCOMPARE(S.Server.RequestCount(), 0);
            QCOMPARE(S.Form.DBGrid1->Tag(), 55);
        }
        {
            // OK: both files, in the order of the selected rows, then the closing message. A group
            // name with parentheses of its own still sends the group's number.
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("H(weekend)(2)"), QStringLiteral("b.txt"))});
            S.Form.pmiD1->trigger();
            QCOMPARE(S.Boxes.Texts(), (QStringList{S.Boxes.Requests.value(0).Text, AllDone}));
            QCOMPARE(S.Boxes.Requests.last().Kind, TMessageBoxKind::Hint);
            QCOMPARE(S.Files(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
            QCOMPARE(S.FileText(QStringLiteral("b.txt")), QByteArray("content of /ftn/b.txt"));
            const QList<RecordedRequest> Asked = S.Requests(true);
            QCOMPARE(Asked.size(), 2);
            QCOMPARE(QueryValue(Asked[0], "groupid"), QByteArray("1"));
            QCOMPARE(QueryValue(Asked[1], "groupid"), QByteArray("2"));
            QCOMPARE(S.Requests(false)[1].Header("Cookie"), QByteArray("FTN5K=ck1"));
            QVERIFY(S.Pane2Seen.contains(QStringLiteral("进度：1/2")));
            QVERIFY(S.Pane2Seen.contains(QStringLiteral("进度：2/2")));
            VerifyRestored(S);
        }
    }

    void cancelCommandWithoutARunAndACancelledDialog()
    {
        TScene S;
        const TBookmark Row = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"));
        S.Select({Row});
        // No run: the flag is set, no downloader is there to call.
        S.Form.pmiC1->trigger();
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        // Nor does the stop reach any other request: a group's listing still goes out.
        S.Form.LoadGroupFiles(QStringLiteral("G(1)"), QStringLiteral("1"));
        QCOMPARE(S.Server.RequestCount(), 1);
        QVERIFY(S.Server.Requests().first().Target.startsWith("/cgi-bin/group_share_list"));
        // The dialog cancelled: nothing changes, the flag included.
        S.PickedPath.clear();
        S.Form.pmiD1->trigger();
        QCOMPARE(S.DialogsShown, 1);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        QCOMPARE(S.Server.RequestCount(), 1);
        QVERIFY(S.Form.DBGrid1->isEnabled());
        // The next run clears the flag after its dialog and fetches normally.
        S.PickedPath = S.Dir.filePath(TScene::Proposed);
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Form.DBGrid1->Tag(), 0);
        QCOMPARE(S.Files(), QStringList{QStringLiteral("a.txt")});
    }

    void cancelDuringAFile_data()
    {
        QTest::addColumn<int>("Held");
        QTest::addColumn<bool>("FirstFails");
        QTest::addColumn<QString>("Message");
        QTest::newRow("first of three: none stored")
            << 0 << false
            << QStringLiteral("下载过程中被用户终止，没有下载任何文件！\n已下载 0 个文件，以下 3 个文件没有下载：\n"
                              "a.txt：下载被取消\nb.txt：未开始下载\nc.txt：未开始下载");
        QTest::newRow("second of three")
            << 1 << false
            << Stopped + QStringLiteral("\n已下载 1 个文件，以下 2 个文件没有下载：\nb.txt：下载被取消\nc.txt：未开始下载");
        QTest::newRow("second of three, the first refused: none stored")
            << 1 << true
            << QStringLiteral("下载过程中被用户终止，没有下载任何文件！\n已下载 0 个文件，以下 3 个文件没有下载：\n"
                              "a.txt：服务器拒绝下载（HTTP 404）\nb.txt：下载被取消\nc.txt：未开始下载");
        QTest::newRow("last of three")
            << 2 << false << Stopped + QStringLiteral("\n已下载 2 个文件，以下 1 个文件没有下载：\nc.txt：下载被取消");
    }

    void cancelDuringAFile()
    {
        // The closing message counts the files stored and names each that was not: the one the
        // stop cut short, the rows it kept the run from, and the ones that failed before.
        QFETCH(int, Held);
        QFETCH(bool, FirstFails);
        QFETCH(QString, Message);
        TScene S;
        const QStringList Names{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
        for (const QString &Name : Names)
            S.Select({S.AddFile(QStringLiteral("G(1)"), Name)});
        const QByteArray HeldTarget = "/ftn/" + Names[Held].toUtf8();
        S.FileAnswer = [HeldTarget, FirstFails](const RecordedRequest &Request) {
            if (Request.Target == "/ftn/a.txt" && FirstFails)
                return ServerReply::Answer(404, "Not Found", {}, "gone");
            if (Request.Target != HeldTarget)
                return ServerReply::Answer(200, "OK", {}, "whole");
            // Half the file, then nothing until the server stops.
            return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'h')).HoldOpen();
        };
        bool Cancelled = false;
        S.Poll = [&] {
            if (!Cancelled && S.Form.RzStatusPane1->text().contains(QStringLiteral("50.0 %"))) {
                Cancelled = true;
                S.Form.pm2->popup(QPoint(0, 0));
                S.Form.pmiC1->trigger();
                S.Form.pm2->hide();
            }
        };

        S.Form.pmiD1->trigger();

        QVERIFY(Cancelled);
        QCOMPARE(S.Boxes.Texts().last(), Message);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        // The held file is not there, not even in part; the run asked for no further row.
        QCOMPARE(S.Files(), Names.mid(FirstFails ? 1 : 0, Held - (FirstFails ? 1 : 0)));
        QCOMPARE(S.Requests(true).size(), Held + 1);
        VerifyRestored(S);
    }

    void stopWhileAnAddressAnswerIsSlow_data()
    {
        QTest::addColumn<QString>("Stop");
        QTest::addColumn<int>("Held");
        QTest::addColumn<QString>("Message"); // empty: none
        const QString SecondStopped =
            Stopped + QStringLiteral("\n已下载 1 个文件，以下 2 个文件没有下载：\nb.txt：下载被取消\nc.txt：未开始下载");
        QTest::newRow("cancel command, second row") << QStringLiteral("cancel") << 1 << SecondStopped;
        QTest::newRow("清空, second row") << QStringLiteral("clear") << 1 << SecondStopped;
        QTest::newRow("清空, first row: none stored")
            << QStringLiteral("clear") << 0
            << QStringLiteral("下载过程中被用户终止，没有下载任何文件！\n已下载 0 个文件，以下 3 个文件没有下载：\n"
                              "a.txt：下载被取消\nb.txt：未开始下载\nc.txt：未开始下载");
        QTest::newRow("cancel command, first row: none stored")
            << QStringLiteral("cancel") << 0
            << QStringLiteral("下载过程中被用户终止，没有下载任何文件！\n已下载 0 个文件，以下 3 个文件没有下载：\n"
                              "a.txt：下载被取消\nb.txt：未开始下载\nc.txt：未开始下载");
        QTest::newRow("window closed") << QStringLiteral("close") << 1 << QString();
    }

    void stopWhileAnAddressAnswerIsSlow()
    {
        // The group space takes its time over an address: a stop does not wait for the answer (up
        // to the request's time-out). The run ends at once, says so, and asks the file host for
        // nothing more, not even once the answer comes.
        QFETCH(QString, Stop);
        QFETCH(int, Held);
        QFETCH(QString, Message);
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("c.txt"))});
        S.Form.show();
        const auto Normal = S.AddressAnswer;
        S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
            if (Index == Held)
                S.Gate.Wait();
            return Normal(Request, Index);
        };
        QElapsedTimer Clock;
        qint64 StoppedAt = -1, MessageAt = -1;
        // The progress line of the file before does not stand while the next address is asked for.
        QString Pane1WhileAsking = QStringLiteral("<not seen>");
        S.Boxes.OnBox = [&](const TMessageBoxRequest &Box) {
            if (Box.Kind == TMessageBoxKind::Hint)
                MessageAt = Clock.elapsed();
        };
        S.Poll = [&] {
            if (StoppedAt >= 0 || !S.Gate.Waiting())
                return;
            Clock.start();
            StoppedAt = 0;
            Pane1WhileAsking = S.Form.RzStatusPane1->text();
            if (Stop == QLatin1String("clear"))
                S.Form.BtnClear->click();
            else if (Stop == QLatin1String("close"))
                S.Form.close();
            else
                S.Form.pmiC1->trigger();
        };

        S.Form.pmiD1->trigger();
        const qint64 ReturnedAt = Clock.elapsed();

        QVERIFY(StoppedAt >= 0);
        QCOMPARE(Pane1WhileAsking, QString());
        QVERIFY2(ReturnedAt < 1000, qPrintable(QString::number(ReturnedAt)));
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        if (Message.isEmpty()) {
            // A closed window has nobody to read a closing message.
            QCOMPARE(S.Boxes.Texts(TMessageBoxKind::Hint), QStringList());
        } else {
            QCOMPARE(S.Boxes.Texts().last(), Message);
            QVERIFY(MessageAt >= 0 && MessageAt < 1000);
        }
        VerifyRestored(S);
        // The answer that comes after the stop is let go: no file is asked for.
        S.Gate.Open();
        QTest::qWait(300);
        QCOMPARE(S.Requests(true).size(), Held + 1);
        QCOMPARE(S.Requests(false).size(), Held);
        QCOMPARE(S.Files(), QStringList{QStringLiteral("a.txt")}.mid(0, Held));
    }

    void aStopAfterTheFileWasStoredCountsIt_data()
    {
        QTest::addColumn<int>("Rows");
        QTest::addColumn<int>("StopAt"); // the row whose last progress notification the stop comes at
        QTest::addColumn<QString>("Message");
        QTest::newRow("one row") << 1 << 0 << QStringLiteral("下载过程中被用户终止，但文件在终止前已经下载完毕！");
        QTest::newRow("last of two") << 2 << 1 << QStringLiteral("下载过程中被用户终止，但 2 个文件在终止前已经全部下载完毕！");
        QTest::newRow("first of two")
            << 2 << 0 << Stopped + QStringLiteral("\n已下载 1 个文件，以下 1 个文件没有下载：\nb.txt：未开始下载");
    }

    void aStopAfterTheFileWasStoredCountsIt()
    {
        // The stop comes with the notification that the file is complete, after it replaced the
        // file of its name: the user is told that it was stored, never that it was not.
        QFETCH(int, Rows);
        QFETCH(int, StopAt);
        QFETCH(QString, Message);
        TScene S;
        const QStringList Names = QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}.mid(0, Rows);
        for (const QString &Name : Names) {
            QVERIFY(S.WriteFile(Name, "the user's old file"));
            S.Select({S.AddFile(QStringLiteral("G(1)"), Name)});
        }
        S.FileAnswer = [](const RecordedRequest &) {
            // A while before the end, so that the run waits and the hook below goes in.
            ServerReply Reply = ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nnew ");
            return Reply.Pause(200ms).Send("file");
        };
        bool Hooked = false;
        S.Poll = [&] {
            if (Hooked || !S.Form.IED || S.Form.RzStatusPane2->text() != QStringLiteral("进度：%1/%2").arg(StopAt + 1).arg(Rows))
                return;
            Hooked = true;
            S.Form.IED->OnProgress = [&S, Shown = S.Form.IED->OnProgress](auto... Args) {
                Shown(Args...);
                const QString &Percent = std::get<11>(std::forward_as_tuple(Args...));
                if (Percent == QLatin1String("100%"))
                    S.Form.pmiC1->trigger();
            };
        };

        S.Form.pmiD1->trigger();

        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        QCOMPARE(S.Boxes.Texts().last(), Message);
        for (int I = 0; I < Rows; ++I)
            QCOMPARE(S.FileText(Names[I]), QByteArray(I <= StopAt ? "new file" : "the user's old file"));
        QCOMPARE(S.Requests(true).size(), StopAt + 1);
        VerifyRestored(S);
    }

    void clearDuringARunStopsIt_data()
    {
        QTest::addColumn<bool>("OneRow");
        QTest::newRow("two rows") << false;
        QTest::newRow("one row") << true;
    }

    void clearDuringARunStopsIt()
    {
        // "清空" takes the rows away: the fetch in progress stops at once, no further row is
        // asked for, and the run says that it was stopped (a single file too: it did not arrive).
        QFETCH(bool, OneRow);
        TScene S;
        const TBookmark First = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"));
        S.Select(OneRow ? QList<TBookmark>{First}
                        : QList<TBookmark>{First, S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
        S.FileAnswer = [](const RecordedRequest &) {
            return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'h')).HoldOpen();
        };
        bool Cleared = false;
        QElapsedTimer Clock;
        S.Poll = [&] {
            if (!Cleared && S.Form.RzStatusPane1->text().contains(QStringLiteral("50.0 %"))) {
                Cleared = true;
                Clock.start();
                S.Form.BtnClear->click();
            }
        };

        S.Form.pmiD1->trigger();

        QVERIFY(Cleared);
        QVERIFY(Clock.elapsed() < 2000);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        QCOMPARE(S.Requests(true).size(), 1);
        QCOMPARE(S.Files(), QStringList());
        // Two rows were warned about first.
        QCOMPARE(S.Boxes.Texts().size(), OneRow ? 1 : 2);
        QCOMPARE(S.Boxes.Texts().last(), OneRow ? QStringLiteral("下载过程中被用户终止，文件没有下载！\n已下载 0 个文件，以下 1 个文件没有下载：\na.txt：下载被取消")
                                                : QStringLiteral("下载过程中被用户终止，没有下载任何文件！\n已下载 0 个文件，以下 2 个文件没有下载：\n"
                                                                 "a.txt：下载被取消\nb.txt：未开始下载"));
        QCOMPARE(S.Form.MemTable1.RecordCount(), 0);
        VerifyRestored(S);
    }

    void rowsWithoutAnAddressAreReported()
    {
        // Each answer below gives no file address for its row; the next row is still fetched, and
        // the closing message names the row that did not arrive and why, in the words of the
        // listing messages, with the hint to sign in again where an expired sign-in is likely.
        const QString Hint = QStringLiteral("\n登录可能已经过期，请按“登录账号”重新登录。");
        const struct {
            const char *What;
            int Status;
            QByteArray Answer; // %1 stands for the server's port; empty: no answer at all
            QString Reason;    // what the line starts with
            bool SignInAgain;
        } Cases[] = {
            {"expired sign-in", 200, "{\"ec\":4}", QStringLiteral("未能取得下载地址，服务器返回错误码 4，没有数据"), true},
            {"other error code", 200, "{\"ec\":-107,\"em\":\"busy\"}", QStringLiteral("未能取得下载地址，服务器返回错误码 -107，没有数据"), true},
            {"server error", 502, "<html>Bad Gateway</html>", QStringLiteral("未能取得下载地址，群空间服务出错（HTTP 状态 502）"), false},
            {"failure status with data", 500, "{\"data\":{\"url\":\"http://127.0.0.1:%1/ftn\",\"cookie\":\"c\"}}",
             QStringLiteral("未能取得下载地址，群空间服务出错（HTTP 状态 500）"), false},
            {"no data", 200, "{\"ec\":0}", QStringLiteral("未能取得下载地址，服务器的回答中没有数据（data）"), true},
            {"no JSON", 200, "<html>busy</html>", QStringLiteral("未能取得下载地址，服务器的回答不是预期的 JSON 数据"), true},
            {"empty data.url", 200, "{\"data\":{\"url\":\"\",\"cookie\":\"c\"}}", QStringLiteral("未能取得下载地址，服务器的回答中下载地址是空的"), false},
            {"address not http", 200, "{\"data\":{\"url\":\"ftp://127.0.0.1:%1/ftn\",\"cookie\":\"c\"}}",
             QStringLiteral("未能取得下载地址，服务器给出的不是 HTTP 地址（ftp://127.0.0.1:"), false},
            {"connection closed without an answer", 0, QByteArray(), QStringLiteral("未能取得下载地址，与服务器的连接被中断（Empty reply from server）"), false},
        };
        for (const auto &C : Cases) {
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("skipped.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
            const auto Normal = S.AddressAnswer;
            S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
                if (Index != 0)
                    return Normal(Request, Index);
                if (C.Answer.isEmpty()) // the connection closes without an answer
                    return ServerReply::Raw(QByteArray());
                return ServerReply::Answer(C.Status, C.Status == 200 ? "OK" : "Failed", {},
                                           QByteArray(C.Answer).replace("%1", QByteArray::number(S.Server.Port())));
            };
            S.Form.pmiD1->trigger();
            QVERIFY2(S.Files() == QStringList{QStringLiteral("b.txt")}, C.What);
            QCOMPARE(S.Requests(false).size(), 1);
            const QString Text = S.Boxes.Texts().last();
            QVERIFY2(Text.startsWith(Ended(1, 1) + QStringLiteral("\nskipped.txt：") + C.Reason), qPrintable(Text));
            QVERIFY2(!Text.contains(QStringLiteral("未能取得下载地址\n")) && !Text.endsWith(QStringLiteral("未能取得下载地址")), C.What);
            QVERIFY2(Text.endsWith(Hint) == C.SignInAgain && Text.count(Hint) <= 1, qPrintable(Text));
        }
    }

    void anExpiredSignInIsHintedOnce()
    {
        // Every row meets the expired sign-in: each is named, the hint comes once at the end.
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
        S.AddressAnswer = [](const RecordedRequest &, int) { return TScene::Json(QStringLiteral("{\"ec\":4}")); };
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Texts().last(), Ended(0, 2) + QStringLiteral("\n"
                                                        "a.txt：未能取得下载地址，服务器返回错误码 4，没有数据\n"
                                                        "b.txt：未能取得下载地址，服务器返回错误码 4，没有数据\n"
                                                        "登录可能已经过期，请按“登录账号”重新登录。"));
        QCOMPARE(S.Requests(false).size(), 0);
    }

    void aNumberedNameTheFolderHeldIsNeverTaken()
    {
        // The folder holds "abc.txt" and the user's own "abc (2).txt": the run's first "abc.txt"
        // replaces the first (the warning said so), the second goes to "abc (3).txt".
        TScene S;
        S.FileHostPerAddress();
        QVERIFY(S.WriteFile(QStringLiteral("abc.txt"), "old"));
        QVERIFY(S.WriteFile(QStringLiteral("abc (2).txt"), "the user's own"));
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("abc.txt")), S.AddFile(QStringLiteral("H(2)"), QStringLiteral("abc.txt"))});
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Texts().last(), AllDone);
        QCOMPARE(S.Files(), (QStringList{QStringLiteral("abc (2).txt"), QStringLiteral("abc (3).txt"), QStringLiteral("abc.txt")}));
        QCOMPARE(S.FileText(QStringLiteral("abc.txt")), QByteArray("content of /ftn0/abc.txt"));
        QCOMPARE(S.FileText(QStringLiteral("abc (2).txt")), QByteArray("the user's own"));
        QCOMPARE(S.FileText(QStringLiteral("abc (3).txt")), QByteArray("content of /ftn1/abc.txt"));
    }

    void failedFetchesAreNamedWithTheirReason()
    {
        // The file host refuses two files of three: the run goes on and names them, a very long
        // name cut so that the box stays narrower than the screen.
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QString(100, QLatin1Char('c')) + QStringLiteral(".txt"))});
        S.FileAnswer = [](const RecordedRequest &Request) {
            if (Request.Target == "/ftn/b.txt")
                return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
            if (Request.Target == "/ftn/a.txt")
                return ServerReply::Answer(302, "Found", {}, "nowhere to go");
            return ServerReply::Answer(404, "Not Found", {}, "gone");
        };
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Files(), QStringList{QStringLiteral("b.txt")});
        QCOMPARE(S.Boxes.Texts().last(), Ended(1, 2) + QStringLiteral("\n"
                                                        "a.txt：服务器拒绝下载（HTTP 302）\n")
                                                        + QString(59, QLatin1Char('c')) + QChar(0x2026)
                                                        + QStringLiteral("：服务器拒绝下载（HTTP 404）"));
        VerifyRestored(S);
    }

    void oneRowRunThatFailsSaysWhy_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::newRow("not found") << QStringLiteral("404");
        QTest::newRow("stalled file host") << QStringLiteral("stall");
        QTest::newRow("read-only folder") << QStringLiteral("locked");
    }

    void oneRowRunThatFailsSaysWhy()
    {
        QFETCH(QString, Case);
        TScene S;
        const long StallBefore = TIEDownload::StallSeconds();
        TIEDownload::SetStallSeconds(1);
        const auto Restore = qScopeGuard([StallBefore] { TIEDownload::SetStallSeconds(StallBefore); });
        const TLockedFolder Locked(S.Dir.filePath(QStringLiteral("locked")));
        if (Case == QLatin1String("locked")) {
            if (Locked.Path().isEmpty())
                QSKIP("no folder can be locked against this user here");
            S.PickedPath = Locked.Path() + QLatin1Char('/') + TScene::Proposed;
        }
        S.FileAnswer = [&Case](const RecordedRequest &) {
            if (Case == QLatin1String("stall"))
                return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n").HoldOpen();
            return ServerReply::Answer(404, "Not Found", {}, "gone");
        };
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"))});

        S.Form.pmiD1->trigger();

        QCOMPARE(S.Boxes.Requests.size(), 1);
        QCOMPARE(S.Boxes.Requests[0].Kind, TMessageBoxKind::Hint);
        const QString Text = S.Boxes.Requests[0].Text;
        if (Case == QLatin1String("404")) {
            QCOMPARE(Text, Ended(0, 1) + QStringLiteral("\na.txt：服务器拒绝下载（HTTP 404）"));
        } else if (Case == QLatin1String("stall")) {
            QVERIFY2(Text.startsWith(Ended(0, 1) + QStringLiteral("\na.txt：1 秒内没有收到任何数据（")), qPrintable(Text));
        } else {
            // Nothing was asked of the file host: the folder failed before.
            QCOMPARE(S.Requests(false).size(), 0);
            const QString Expected = QStringLiteral("下载已中止，无法在文件夹“%1/”中保存文件：没有写入权限（").arg(Locked.Path());
            QVERIFY2(Text.startsWith(Expected), qPrintable(Text));
        }
        VerifyRestored(S);
    }

    void aFolderThatCannotBeWrittenEndsTheRunAtOnce()
    {
        TScene S;
        const TLockedFolder Locked(S.Dir.filePath(QStringLiteral("locked")));
        if (Locked.Path().isEmpty())
            QSKIP("no folder can be locked against this user here");
        S.PickedPath = Locked.Path() + QStringLiteral("/x");
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("c.txt"))});
        S.Form.pmiD1->trigger();
        // One address request, no file request, one message for the whole run.
        QCOMPARE(S.Requests(true).size(), 1);
        QCOMPARE(S.Requests(false).size(), 0);
        QCOMPARE(S.Boxes.Requests.size(), 2);
        QVERIFY(S.Boxes.Texts().last().startsWith(QStringLiteral("下载已中止，无法在文件夹“%1/”中保存文件：").arg(Locked.Path())));
        VerifyRestored(S);
    }

    void sameNamesInOneRunNeverReplaceEachOther()
    {
        // The same name shared in two groups, a case-only difference, and the two Unicode forms of
        // one name: each file keeps its own bytes. A file that was there before the run is
        // replaced, as the warning says.
        TScene S;
        S.FileHostPerAddress();
        QVERIFY(S.WriteFile(QStringLiteral("a.txt"), "there before"));
        const QString Precomposed = QStringLiteral("\u00E9.txt"), Decomposed = QStringLiteral("e\u0301.txt");
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("H(2)"), QStringLiteral("a.txt")),
                  S.AddFile(QStringLiteral("H(2)"), QStringLiteral("A.TXT")), S.AddFile(QStringLiteral("G(1)"), Precomposed),
                  S.AddFile(QStringLiteral("H(2)"), Decomposed)});
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Texts().last(), AllDone);
        const struct {
            QString Name;
            QByteArray Content;
        } Expected[] = {
            {QStringLiteral("a.txt"), "content of /ftn0/a.txt"},
            {QStringLiteral("a (2).txt"), "content of /ftn1/a.txt"},
            {QStringLiteral("A (3).TXT"), "content of /ftn2/A.TXT"},
            {Precomposed, "content of /ftn3/%C3%A9.txt"},
            {QStringLiteral("e\u0301 (2).txt"), "content of /ftn4/e%CC%81.txt"},
        };
        QStringList Names;
        for (const auto &E : Expected) {
            QCOMPARE(S.FileText(E.Name), E.Content);
            Names.append(E.Name);
        }
        Names.sort();
        QCOMPARE(S.Files(), Names);
    }

    void theDialogProposesTheNameTheFileIsStoredUnder()
    {
        // A name that holds a path would move the dialog to another folder, and with it every
        // file of the run; the dialog gets the name the file is stored under instead.
        const struct {
            QString Name;
            QString Proposed;
        } Cases[] = {
            {QStringLiteral("../../x"), QStringLiteral("___.._x")},
            {QStringLiteral("a/b"), QStringLiteral("a_b")},
            {QStringLiteral(".bashrc"), QStringLiteral("_bashrc")},
            {QString(), QStringLiteral("_")}, // not the name of an earlier run
        };
        TScene S;
        const QString Sub = S.Dir.filePath(QStringLiteral("in/sub"));
        QVERIFY(QDir().mkpath(Sub));
        S.Form.dlgSave1->setDirectory(Sub);
        S.PickedPath.clear(); // the dialog is cancelled: only its proposal is looked at
        S.Form.MemTable1.GotoBookmark(S.AddFile(QStringLiteral("G(1)"), QStringLiteral("earlier.txt")));
        S.Form.pmiD1->trigger();
        for (const auto &C : Cases) {
            S.Form.MemTable1.GotoBookmark(S.AddFile(QStringLiteral("G(1)"), C.Name));
            S.Form.ListView1DblClick();
            QCOMPARE(QFileInfo(S.ProposedName).fileName(), C.Proposed);
            QCOMPARE(QFileInfo(S.ProposedName).absolutePath(), Sub);
        }
    }

    void closingTheWindowStopsARun()
    {
        // A fetch has no time limit: a run must not go on unseen once the window is closed.
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
        S.FileAnswer = [](const RecordedRequest &) {
            return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'h')).HoldOpen();
        };
        S.Form.show();
        bool Closed = false;
        S.Poll = [&] {
            if (!Closed && S.Form.RzStatusPane1->text().contains(QStringLiteral("50.0 %"))) {
                Closed = true;
                S.Form.close();
            }
        };
        S.Form.pmiD1->trigger();
        QVERIFY(Closed);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        QCOMPARE(S.Files(), QStringList());
        QCOMPARE(S.Requests(true).size(), 1);
    }

    // An address answer of the wrong shape gives its row no address: the run goes on with the
    // next row and its closing message names the row and why, in the program's language.
    void badAddressDataFailsItsRowAndTheRunGoesOn()
    {
        const QString Answers[] = {
            QStringLiteral("{\"data\":\"no object\"}"),
            QStringLiteral("{\"data\":null}"),
            QStringLiteral("{\"data\":[1]}"),
            QStringLiteral("{\"data\":{\"cookie\":\"c\"}}"),
            QStringLiteral("{\"data\":{\"url\":\"http://127.0.0.1:1/ftn\"}}"),
        };
        for (const QString &Answer : Answers) {
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
            const auto Normal = S.AddressAnswer;
            S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
                return Index == 0 ? TScene::Json(Answer) : Normal(Request, Index);
            };
            S.Form.pmiD1->trigger();
            // The warning, then the closing message.
            QCOMPARE(S.Boxes.Requests.size(), 2);
            QCOMPARE(S.Boxes.Requests[1].Text,
                     Ended(1, 1) + QStringLiteral("\na.txt：未能取得下载地址，服务器的回答中没有下载地址和它的 cookie"));
            QCOMPARE(S.Files(), QStringList{"b.txt"});
            QCOMPARE(S.Requests(true).size(), 2);
            QCOMPARE(S.Requests(false).size(), 1);
            VerifyRestored(S);
        }
    }

    void aOneRowRunStoresUnderTheTypedName()
    {
        // The user keeps "report.pdf" by typing another name: that one is written, the old file
        // stays as it was.
        TScene S;
        const TBookmark Row = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("report.pdf"));
        S.Select({Row});
        const QString Sub = S.Dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(Sub));
        QVERIFY(S.WriteFile(QStringLiteral("sub/report.pdf"), "the user's own"));
        S.PickedPath = Sub + QStringLiteral("/report-new.pdf");
        S.Form.pmiD1->trigger();
        QCOMPARE(QFileInfo(S.ProposedName).fileName(), QStringLiteral("report.pdf"));
        QCOMPARE(QDir(Sub).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("report-new.pdf"), QStringLiteral("report.pdf")}));
        QCOMPARE(S.FileText(QStringLiteral("sub/report.pdf")), QByteArray("the user's own"));
        QCOMPARE(S.FileText(QStringLiteral("sub/report-new.pdf")), QByteArray("content of /ftn/report.pdf"));
        QCOMPARE(S.Boxes.Requests.size(), 0);
    }

    void hostileRowNamesStayInTheFolder()
    {
        TScene S;
        const QString Sub = S.Dir.filePath(QStringLiteral("in/sub"));
        QVERIFY(QDir().mkpath(Sub));
        S.PickedPath = Sub + QStringLiteral("/x");
        const QString LongName = QStringLiteral("文").repeated(90) + QStringLiteral(".pdf");
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("../../x")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("/etc/x")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a/b")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("..")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral(".bashrc")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("invoice\u202Efdp.exe")), S.AddFile(QStringLiteral("G(1)"), LongName)});
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Texts().last(), AllDone);
        // Each name reaches the file host as one encoded path segment, also one made of dots ...
        QList<QByteArray> Targets;
        for (const RecordedRequest &R : S.Requests(false))
            Targets.append(R.Target);
        QCOMPARE(Targets.mid(0, 6), (QList<QByteArray>{"/ftn/..%2F..%2Fx", "/ftn/%2Fetc%2Fx", "/ftn/a%2Fb", "/ftn/%2E%2E",
                                                      "/ftn/.bashrc", "/ftn/invoice%E2%80%AEfdp.exe"}));
        // ... and is stored inside the folder, visible, readable and short enough.
        QStringList Expected{QStringLiteral("___.._x"), QStringLiteral("_etc_x"), QStringLiteral("a_b"), QStringLiteral("_"),
                             QStringLiteral("_bashrc"), QStringLiteral("invoice_fdp.exe"),
                             QStringLiteral("文").repeated(83) + QStringLiteral(".pdf")};
        Expected.sort();
        QCOMPARE(QDir(Sub).entryList(QDir::Files | QDir::Hidden, QDir::Name), Expected);
        QCOMPARE(S.Files(), QStringList());
        QCOMPARE(QDir(S.Dir.filePath(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void markupInANameIsShownAsText()
    {
        const QString Name = QStringLiteral("x<b>y <img src=\"/dev/zero\">");
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), Name)});
        S.FileAnswer = [](const RecordedRequest &) {
            // A while before the answer, so that the progress line shows.
            ServerReply Reply = ServerReply::Raw(QByteArray());
            Reply.Pause(300ms).Send("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone");
            return Reply;
        };
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Form.RzStatusPane1->textFormat(), Qt::PlainText);
        QCOMPARE(S.Form.RzStatusPane2->textFormat(), Qt::PlainText);
        QVERIFY2(std::any_of(S.Pane1Seen.cbegin(), S.Pane1Seen.cend(),
                             [&](const QString &T) { return T.startsWith(Name + QStringLiteral(": ")); }),
                 qPrintable(S.Pane1Seen.join(QLatin1Char('|'))));
        // The box quotes it as it stands (the real box shows text as text: app_error_report_tests).
        QCOMPARE(S.Boxes.Texts(), QStringList{Ended(0, 1) + QStringLiteral("\n") + Name
                                              + QStringLiteral("：服务器拒绝下载（HTTP 404）")});
    }

    void theFileTableEmptiedDuringARun()
    {
        // "清空" stays usable during the waits; here the table is emptied while the first address
        // request waits. The run must not touch the rows that went.
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("c.txt"))});
        const auto Normal = S.AddressAnswer;
        S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
            if (Index == 0)
                S.Gate.Wait();
            return Normal(Request, Index);
        };
        bool Emptied = false;
        S.Poll = [&] {
            if (!Emptied && S.Gate.Waiting()) {
                S.Form.ClearFileList();
                S.Form.MemTable1.AppendRecord({QStringLiteral("G(1)"), QStringLiteral("new.txt"), 1, QString(), QString(), 0, QString(), QStringLiteral("/n")});
                Emptied = true;
                S.Gate.Open();
            }
        };

        S.Form.pmiD1->trigger();

        QVERIFY(Emptied);
        // The warning, then the rows that went, each once.
        QCOMPARE(S.Boxes.Texts().last(), Ended(0, 3) + QStringLiteral("\n"
                                                        "a.txt：已不在文件列表中\n"
                                                        "b.txt：已不在文件列表中\n"
                                                        "c.txt：已不在文件列表中"));
        QCOMPARE(S.Requests(true).size(), 1);
        QCOMPARE(S.Requests(false).size(), 0);
        QCOMPARE(S.Files(), QStringList());
        VerifyRestored(S);
        QCOMPARE(S.Form.MemTable1.RecordCount(), 1);
        QCOMPARE(S.Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString(), QStringLiteral("new.txt"));
    }

    // How a run ends, and what its closing message says: every run that leaves a file behind
    // counts the files stored before it names those that were not, with the cause in the user's
    // words; a run that stored everything keeps its own words, and a one-row run that stored its
    // file says nothing.
    void closingMessages_data()
    {
        QTest::addColumn<QString>("Case");
        QTest::addColumn<QStringList>("Names");  // the selected rows' file names; "" has no path
        QTest::addColumn<QString>("Message");    // the closing message; empty: none
        QTest::addColumn<bool>("Prefix");        // the message only starts with it
        QTest::addColumn<QStringList>("Files");  // the chosen folder afterwards, hidden files too
        const QString Hint = QStringLiteral("\n登录可能已经过期，请按“登录账号”重新登录。");
        const QStringList Abc{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
        QTest::newRow("one file of three refused")
            << "refused" << Abc << Ended(2, 1) + QStringLiteral("\nb.txt：服务器拒绝下载（HTTP 404）") << false
            << QStringList{"a.txt", "c.txt"};
        QTest::newRow("a full disk after one stored")
            << "full disk" << QStringList{"a.txt", "big.bin", "c.txt"}
            << QStringLiteral("下载已中止，无法在文件夹“%1/”中保存文件：磁盘空间不足（No space left on device）\n"
                              "已下载 1 个文件，以下 2 个文件没有下载：\nbig.bin：无法保存到所选文件夹\nc.txt：未开始下载")
            << false << QStringList{"a.txt"};
        QTest::newRow("a stalled transfer")
            << "stall" << QStringList{"a.txt"} << Ended(0, 1) + QStringLiteral("\na.txt：1 秒内没有收到任何数据（") << true
            << QStringList();
        QTest::newRow("everything stored, one row") << "plain" << QStringList{"a.txt"} << QString() << false
                                                    << QStringList{"a.txt"};
        QTest::newRow("everything stored, several rows") << "plain" << Abc << AllDone << false << Abc;
        QTest::newRow("a row without a name")
            << "plain" << QStringList{"a.txt", ""}
            << Ended(1, 1) + QStringLiteral("\n文件列表第 2 行（群“G(1)”中没有文件名的文件）：文件列表中没有它的文件路径") << false
            << QStringList{"a.txt"};
        QTest::newRow("the sign-in hint outlives a later failure of another kind")
            << "expired, then refused" << QStringList{"a.txt", "b.txt"}
            << Ended(0, 2) + QStringLiteral("\na.txt：未能取得下载地址，服务器返回错误码 4，没有数据\nb.txt：服务器拒绝下载（HTTP 404）") + Hint
            << false << QStringList();
        QTest::newRow("a folder of the file's name")
            << "folder in the way" << QStringList{"a.txt", "b.txt"}
            << Ended(1, 1) + QStringLiteral("\na.txt：文件夹中已有同名的子文件夹（Is a directory）") << false
            << QStringList{"b.txt"};
        // Stopped while the body of an answer without a size comes: its end is not known, so
        // nothing of it is stored and the user's file of that name stays.
        const QString CancelledOne = QStringLiteral("下载过程中被用户终止，文件没有下载！\n已下载 0 个文件，以下 1 个文件没有下载：\na.txt：下载被取消");
        QTest::newRow("a stop during an answer ended by closing")
            << "stop, closing" << QStringList{"a.txt"} << CancelledOne << false << QStringList{"a.txt"};
        QTest::newRow("a stop during a chunked answer")
            << "stop, chunked" << QStringList{"a.txt"} << CancelledOne << false << QStringList{"a.txt"};
    }

    void closingMessages()
    {
        QFETCH(QString, Case);
        QFETCH(QStringList, Names);
        QFETCH(QString, Message);
        QFETCH(bool, Prefix);
        QFETCH(QStringList, Files);
        TScene S;
        S.FileHostPerAddress();
        const long StallBefore = TIEDownload::StallSeconds();
        TIEDownload::SetStallSeconds(1);
        const auto Restore = qScopeGuard([StallBefore] { TIEDownload::SetStallSeconds(StallBefore); });
        std::optional<TSmallDisk> Disk;
        QString Folder = S.Dir.path();
        if (Case == QLatin1String("full disk")) {
            Disk.emplace(S.Dir.filePath(QStringLiteral("disk")), 64);
            if (Disk->Path().isEmpty())
                QSKIP("no small file system can be mounted here");
            Folder = Disk->Path();
            S.PickedPath = Folder + QLatin1Char('/') + TScene::Proposed;
        }
        if (Case == QLatin1String("folder in the way"))
            QVERIFY(QDir(Folder).mkdir(QStringLiteral("a.txt")));
        const bool Stop = Case.startsWith(QLatin1String("stop"));
        if (Stop)
            QVERIFY(S.WriteFile(QStringLiteral("a.txt"), "the user's own"));
        S.FileAnswer = [&Case](const RecordedRequest &Request) {
            const QByteArray Name = Request.Target.mid(Request.Target.lastIndexOf('/') + 1);
            if (Case == QLatin1String("refused") && Name == "b.txt")
                return ServerReply::Answer(404, "Not Found", {}, "gone");
            if (Case == QLatin1String("expired, then refused"))
                return ServerReply::Answer(404, "Not Found", {}, "gone");
            if (Name == "big.bin")
                return ServerReply::Answer(200, "OK", {}, QByteArray(256 * 1024, 'b'));
            if (Case == QLatin1String("stall"))
                return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n").HoldOpen();
            if (Case == QLatin1String("stop, closing"))
                return ServerReply::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(50, 'h')).HoldOpen();
            if (Case == QLatin1String("stop, chunked"))
                return ServerReply::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n32\r\n" + QByteArray(50, 'h') + "\r\n")
                        .HoldOpen();
            return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
        };
        if (Case == QLatin1String("expired, then refused")) {
            const auto Normal = S.AddressAnswer;
            S.AddressAnswer = [Normal](const RecordedRequest &Request, int Index) {
                return Index == 0 ? TScene::Json(QStringLiteral("{\"ec\":4}")) : Normal(Request, Index);
            };
        }
        bool Stopped = false;
        if (Stop) {
            S.Poll = [&] {
                if (!Stopped && S.Form.RzStatusPane1->text().contains(QStringLiteral("kb/sec"))) {
                    Stopped = true;
                    S.Form.pmiC1->trigger();
                }
            };
        }
        for (const QString &Name : Names)
            S.Select({S.AddFile(QStringLiteral("G(1)"), Name, Name.isEmpty() ? QString() : QStringLiteral("/104/") + Name)});

        S.Form.pmiD1->trigger();

        QCOMPARE(Stopped, Stop);
        const QStringList Closing = S.Boxes.Texts(TMessageBoxKind::Hint);
        if (Message.isEmpty()) {
            QCOMPARE(Closing, QStringList());
        } else {
            QCOMPARE(Closing.size(), 1);
            const QString Expected = Message.contains(QLatin1String("%1")) ? Message.arg(Folder) : Message;
            if (Prefix)
                QVERIFY2(Closing.first().startsWith(Expected), qPrintable(Closing.first()));
            else
                QCOMPARE(Closing.first(), Expected);
        }
        // Nothing half written, no temporary file left behind, nothing in the way replaced.
        QCOMPARE(QDir(Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name), Files);
        if (Stop)
            QCOMPARE(S.FileText(QStringLiteral("a.txt")), QByteArray("the user's own"));
        if (Case == QLatin1String("folder in the way"))
            QCOMPARE(QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                     (QStringList{"a.txt", "b.txt"}));
        VerifyRestored(S);
    }

    // The progress line names the file as the file grid shows it: a direction override in the
    // name no longer turns the whole line around.
    void theProgressLineNamesTheFileAsTheGridShowsIt()
    {
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("invoice\u202Efdp.exe"))});
        S.FileAnswer = [](const RecordedRequest &) {
            ServerReply Reply = ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n" + QByteArray(1000, 'x'));
            return Reply.Pause(300ms).Send(QByteArray(1000, 'y'));
        };
        S.Form.pmiD1->trigger();
        const QRegularExpression Line(QStringLiteral("^invoice_fdp\\.exe: \\d+\\.\\d % \\(\\d+\\.\\d kb/sec\\) - \\d\\d:\\d\\d:\\d\\d$"));
        QVERIFY2(std::any_of(S.Pane1Seen.cbegin(), S.Pane1Seen.cend(),
                             [&](const QString &T) { return Line.match(T).hasMatch(); }),
                 qPrintable(S.Pane1Seen.join(QLatin1Char('|'))));
        for (const QString &Seen : std::as_const(S.Pane1Seen))
            QVERIFY(!Seen.contains(QChar(0x202E)));
        // Stored under the same name.
        QCOMPARE(S.Files(), QStringList{QStringLiteral("invoice_fdp.exe")});
    }

    // A name that begins with Hebrew letters keeps the figures after it: the pane lays its line
    // out left to right, so the name's own pixels come first, as when it stands alone.
    void aProgressLineReadsLeftToRight()
    {
        TScene S;
        S.Form.resize(800, 300);
        S.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&S.Form));
        QLabel *Pane = S.Form.RzStatusPane1;
        const QString Name = QStringLiteral("שלום עולם");
        const auto Drawn = [Pane](const QString &Text) {
            Pane->setText(Text);
            return Pane->grab().toImage();
        };
        const QImage Alone = Drawn(Name);
        S.Form.DOWDLOADING_FILENAME = Name + QStringLiteral(".txt");
        S.Form.IEDownload1Progress(nullptr, 0, 0, 0, 0, QString(), QString(), QString(), QStringLiteral("14.5 kb/sec"),
                                   QStringLiteral("00:00:12"), QString(), QStringLiteral("15.0 %"));
        const QImage Line = Pane->grab().toImage();
        QCOMPARE(Pane->text(), QStringLiteral("שלום עולם.txt: 15.0 % (14.5 kb/sec) - 00:00:12"));
        // Where the ink begins: at the pane's left edge for both.
        const auto FirstInk = [](const QImage &Image) {
            for (int X = 0; X < Image.width(); ++X)
                for (int Y = 0; Y < Image.height(); ++Y)
                    if (Image.pixel(X, Y) != Image.pixel(0, 0))
                        return X;
            return -1;
        };
        const int Start = FirstInk(Alone);
        QVERIFY2(Start >= 0 && Start < 10, qPrintable(QString::number(Start)));
        QCOMPARE(FirstInk(Line), Start);
        const int NameWidth = Pane->fontMetrics().horizontalAdvance(Name);
        QVERIFY(NameWidth > 10 && Start + NameWidth < Line.width());
        // The last columns of the name may share their pixels with the "." that follows it.
        const QRect NamePart(0, 0, Start + NameWidth - 3, Line.height());
        QCOMPARE(Line.copy(NamePart), Alone.copy(NamePart));
    }

    // A new sign-in during a run takes the files of the sign-in before away: the run stops at
    // once, as "清空" stops it, with the same closing message, asks for nothing more, and the grid
    // shows the empty list; the new sign-in's groups are listed afterwards.
    void aNewSignInStopsARun()
    {
        TScene S;
        auto *Login = new TFrmLogin(S.Form, &S.Form);
        S.Form.FrmLogin = Login;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("c.txt"))});
        S.FileAnswer = [](const RecordedRequest &Request) {
            if (Request.Target.startsWith("/cgi-bin/get_group_list"))
                return TScene::Json(QStringLiteral("{\"ec\":0,\"data\":{\"group\":[{\"groupid\":\"2002\",\"groupname\":\"New\"}]}}"));
            if (Request.Target == "/ftn/b.txt")
                return ServerReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + QByteArray(50, 'h')).HoldOpen();
            return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
        };
        S.Form.show();
        QElapsedTimer Clock;
        qsizetype RequestsAtSignIn = -1;
        int RowsShownAtMessage = -1;
        qint64 MessageAt = -1;
        S.Boxes.OnBox = [&](const TMessageBoxRequest &Box) {
            if (Box.Kind == TMessageBoxKind::Hint && MessageAt < 0) {
                MessageAt = Clock.elapsed();
                RowsShownAtMessage = S.Form.DBGrid1->model()->rowCount();
            }
        };
        bool SignedIn = false;
        S.Poll = [&] {
            if (SignedIn || !S.Form.RzStatusPane1->text().contains(QStringLiteral("50.0 %")))
                return;
            SignedIn = true;
            // The user signs in as another account: "登录好了" closes the window with OK.
            QTimer::singleShot(0, Login, [&] {
                S.Form.COOKIE = QStringList{QStringLiteral("uin=o0020002"), QStringLiteral(" g_tk=5")};
                RequestsAtSignIn = S.Server.RequestCount();
                Clock.start();
                Login->accept();
            });
            S.Form.BtnLogin->click();
        };

        S.Form.pmiD1->trigger();

        QVERIFY(SignedIn);
        QVERIFY2(MessageAt >= 0 && MessageAt < 1000, qPrintable(QString::number(MessageAt)));
        QCOMPARE(S.Boxes.Texts(TMessageBoxKind::Hint),
                 QStringList{Stopped + QStringLiteral("\n已下载 1 个文件，以下 2 个文件没有下载：\nb.txt：下载被取消\nc.txt：未开始下载")});
        QCOMPARE(RowsShownAtMessage, 0);
        QCOMPARE(S.Form.MemTable1.RecordCount(), 0);
        QCOMPARE(S.Files(), QStringList{QStringLiteral("a.txt")});
        VerifyRestored(S);
        // The new account's groups come; no address or file was asked for after the sign-in.
        QTRY_COMPARE(S.Form.MemTable2.RecordCount(), 1);
        QCOMPARE(S.Form.APP_QQ, QStringLiteral("20002"));
        for (const RecordedRequest &R : S.Server.Requests().mid(RequestsAtSignIn))
            QVERIFY2(R.Target.startsWith("/cgi-bin/get_group_list") || R.Target == "/", R.Target.constData());
        QCOMPARE(S.Requests(true).size(), 2);
    }
};

int main(int argc, char *argv[])
{
    TEmbeddedWB::PrepareEngine();
    TApplication Application(argc, argv);
    // A fault that leaves a held fetch running ends in seconds, not after the program's minute.
    TIEDownload::SetStallSeconds(5);
    TestDownloads Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestDownloads.moc"
