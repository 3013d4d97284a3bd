// The download run of the main window against a local server that plays both the group space's
// address endpoint and the file host.
#include "app/uApplication.h"
#include "app/uFormMain.h"
#include "app/uMessageBox.h"
#include "platform/data/TField.h"
#include "platform/downloader/TIEDownload.h"
#include "platform/widgets/TBookmarkList.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ServerGate.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <functional>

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

    TMessageBoxRecorder Boxes;
    int DialogsShown = 0;
    QString ProposedName;
    // The path the user "picks" in the dialog; empty: cancel.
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
            Form.dlgSave1->selectFile(PickedPath);
            return true;
        };
        PickedPath = Dir.filePath(QStringLiteral("picked.bin"));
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
        // The dialog cancelled: nothing changes, the flag included.
        S.PickedPath.clear();
        S.Form.pmiD1->trigger();
        QCOMPARE(S.DialogsShown, 1);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        QCOMPARE(S.Server.RequestCount(), 0);
        QVERIFY(S.Form.DBGrid1->isEnabled());
        // The next run clears the flag after its dialog and fetches normally.
        S.PickedPath = S.Dir.filePath(QStringLiteral("x"));
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Form.DBGrid1->Tag(), 0);
        QCOMPARE(S.Files(), QStringList{QStringLiteral("a.txt")});
    }

    void cancelDuringAFile_data()
    {
        QTest::addColumn<int>("Row");
        QTest::newRow("first of two") << 0;
        QTest::newRow("last of two") << 1;
    }

    void cancelDuringAFile()
    {
        QFETCH(int, Row);
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
        const QByteArray Held = Row == 0 ? "/ftn/a.txt" : "/ftn/b.txt";
        S.FileAnswer = [Held](const RecordedRequest &Request) {
            if (Request.Target != Held)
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
        QCOMPARE(S.Boxes.Texts().last(), Stopped);
        QCOMPARE(S.Form.DBGrid1->Tag(), 100);
        // The held file is not there, not even in part; the run asked for no further row.
        QCOMPARE(S.Files(), Row == 0 ? QStringList() : QStringList{QStringLiteral("a.txt")});
        QCOMPARE(S.Requests(true).size(), Row + 1);
        VerifyRestored(S);
    }

    void cancelDuringTheAddressRequestOfTheLastRow()
    {
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
        const auto Normal = S.AddressAnswer;
        S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
            if (Index == 1)
                S.Gate.Wait();
            return Normal(Request, Index);
        };
        bool Cancelled = false, IedWhileAsking = false;
        S.Poll = [&] {
            if (!Cancelled && S.Gate.Waiting()) {
                IedWhileAsking = S.Form.IED != nullptr;
                S.Form.pmiC1->trigger();
                Cancelled = true;
                S.Gate.Open();
            }
        };

        S.Form.pmiD1->trigger();

        QVERIFY(Cancelled);
        QVERIFY(!IedWhileAsking);
        // The file of the waiting request is still fetched in full.
        QCOMPARE(S.Files(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
        QCOMPARE(S.FileText(QStringLiteral("b.txt")), QByteArray("content of /ftn/b.txt"));
        QCOMPARE(S.Boxes.Texts().last(), Stopped);
        VerifyRestored(S);
    }

    void rowsPassedOverWithoutAMessage()
    {
        // Each answer below passes its row over silently; the next row is still fetched. The
        // closing message does not claim that every file arrived.
        const struct {
            const char *What;
            QByteArray Answer; // %1 stands for the server's port
        } Cases[] = {
            {"empty data.url", "{\"data\":{\"url\":\"\",\"cookie\":\"c\"}}"},
            {"no data", "{\"ec\":-107}"},
            {"no JSON", "<html>busy</html>"},
            {"failed request", QByteArray()}, // the connection closes without an answer
            {"address not http", "{\"data\":{\"url\":\"ftp://127.0.0.1:%1/ftn\",\"cookie\":\"c\"}}"},
        };
        for (const auto &C : Cases) {
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("skipped.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
            const auto Normal = S.AddressAnswer;
            S.AddressAnswer = [&](const RecordedRequest &Request, int Index) {
                if (Index != 0)
                    return Normal(Request, Index);
                if (C.Answer.isEmpty())
                    return ServerReply::Raw(QByteArray());
                return ServerReply::Answer(200, "OK", {}, QByteArray(C.Answer).replace("%1", QByteArray::number(S.Server.Port())));
            };
            S.Form.pmiD1->trigger();
            QVERIFY2(S.Files() == QStringList{QStringLiteral("b.txt")}, C.What);
            QCOMPARE(S.Requests(false).size(), 1);
            QCOMPARE(S.Boxes.Texts().last(), QStringLiteral("下载结束，有 1 个文件未能下载！"));
        }
    }

    void failedFetchesAreCountedInTheClosingMessage()
    {
        // The file host refuses two files of three: the run goes on and says how many are missing.
        TScene S;
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("c.txt"))});
        S.FileAnswer = [](const RecordedRequest &Request) {
            if (Request.Target == "/ftn/b.txt")
                return ServerReply::Answer(200, "OK", {}, "content of " + Request.Target);
            return ServerReply::Answer(404, "Not Found", {}, "gone");
        };
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Files(), QStringList{QStringLiteral("b.txt")});
        QCOMPARE(S.Boxes.Texts().last(), QStringLiteral("下载结束，有 2 个文件未能下载！"));
        VerifyRestored(S);
    }

    void theDialogProposesTheNameTheFileIsStoredUnder()
    {
        // A name that holds a path would move the dialog to another folder, and with it every
        // file of the run; the dialog gets the name the file is stored under instead.
        const struct {
            QString Name;
            QString Proposed;
        } Cases[] = {
            {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
            {QStringLiteral("a/b"), QStringLiteral("a_b")},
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

    void badDataReachesTheErrorReportAfterTheClosingSteps()
    {
        const QString Answers[] = {
            QStringLiteral("{\"data\":\"no object\"}"),
            QStringLiteral("{\"data\":null}"),
            QStringLiteral("{\"data\":{\"cookie\":\"c\"}}"),
            QStringLiteral("{\"data\":{\"url\":\"http://127.0.0.1:1/ftn\"}}"),
        };
        for (const QString &Answer : Answers) {
            TScene S;
            S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"))});
            S.AddressAnswer = [&](const RecordedRequest &, int) { return TScene::Json(Answer); };
            bool RestoredWhenReported = false;
            S.Boxes.OnBox = [&](const TMessageBoxRequest &Box) {
                if (Box.Kind == TMessageBoxKind::Error)
                    RestoredWhenReported = S.Form.DBGrid1->isEnabled() && S.Form.DBGrid2->isEnabled()
                        && !S.Form.DBGrid1->LayoutLocked() && S.Form.RzStatusPane2->text().isEmpty();
            };
            S.Form.pmiD1->trigger();
            // The warning, then the error; no closing message, no second row.
            QCOMPARE(S.Boxes.Requests.size(), 2);
            QCOMPARE(S.Boxes.Requests[1].Kind, TMessageBoxKind::Error);
            QVERIFY2(RestoredWhenReported, qPrintable(Answer));
            QCOMPARE(S.Requests(true).size(), 1);
            QCOMPARE(S.Requests(false).size(), 0);
            VerifyRestored(S);
        }
    }

    void aTypedNameOnlyChoosesTheFolder()
    {
        TScene S;
        const TBookmark Row = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("row name.txt"));
        S.Select({Row});
        const QString Sub = S.Dir.filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(Sub));
        S.PickedPath = Sub + QStringLiteral("/typed.txt");
        S.Form.pmiD1->trigger();
        QCOMPARE(QDir(Sub).entryList(QDir::Files), QStringList{QStringLiteral("row name.txt")});
    }

    void hostileRowNamesStayInTheFolder()
    {
        TScene S;
        const QString Sub = S.Dir.filePath(QStringLiteral("in/sub"));
        QVERIFY(QDir().mkpath(Sub));
        S.PickedPath = Sub + QStringLiteral("/x");
        S.Select({S.AddFile(QStringLiteral("G(1)"), QStringLiteral("../../x")), S.AddFile(QStringLiteral("G(1)"), QStringLiteral("/etc/x")),
                  S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a/b"))});
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Texts().last(), AllDone);
        // Each name reaches the file host as one encoded path segment ...
        QList<QByteArray> Targets;
        for (const RecordedRequest &R : S.Requests(false))
            Targets.append(R.Target);
        QCOMPARE(Targets, (QList<QByteArray>{"/ftn/..%2F..%2Fx", "/ftn/%2Fetc%2Fx", "/ftn/a%2Fb"}));
        // ... and is stored inside the folder, nowhere else.
        QCOMPARE(QDir(Sub).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{QStringLiteral(".._.._x"), QStringLiteral("_etc_x"), QStringLiteral("a_b")}));
        QCOMPARE(S.Files(), QStringList());
        QCOMPARE(QDir(S.Dir.filePath(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void anEmptyUrlOnTheCurrentRowDoesNothing()
    {
        TScene S;
        const TBookmark A = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("a.txt"));
        const TBookmark B = S.AddFile(QStringLiteral("G(1)"), QStringLiteral("b.txt"), QString());
        S.Select({A, B});
        S.Form.MemTable1.GotoBookmark(B);
        S.Form.pmiD1->trigger();
        QCOMPARE(S.Boxes.Requests.size(), 0);
        QCOMPARE(S.DialogsShown, 0);
        QCOMPARE(S.Server.RequestCount(), 0);
        // The handler that no control raises runs the download all the same.
        S.Form.ListView1DblClick();
        QCOMPARE(S.DialogsShown, 1);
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
        // The warning only: with the rows gone nothing is selected at the end.
        QCOMPARE(S.Boxes.Requests.size(), 1);
        QCOMPARE(S.Requests(true).size(), 1);
        QCOMPARE(S.Requests(false).size(), 0);
        QCOMPARE(S.Files(), QStringList());
        VerifyRestored(S);
        QCOMPARE(S.Form.MemTable1.RecordCount(), 1);
        QCOMPARE(S.Form.MemTable1.FieldByName(QStringLiteral("FileName"))->AsString(), QStringLiteral("new.txt"));
    }
};

int main(int argc, char *argv[])
{
    TApplication Application(argc, argv);
    TestDownloads Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestDownloads.moc"
