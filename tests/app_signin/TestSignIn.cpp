// The sign-in window with its real browser against a local group space, and the main window's
// sign-in button that shows it and loads the group list.
#include "app/TRzButton.h"
#include "app/uApplication.h"
#include "app/uFormLogin.h"
#include "app/uFormMain.h"
#include "app/uMessageBox.h"
#include "platform/browser/TEmbeddedWB.h"
#include "platform/data/TMemRecord.h"
#include "search/TDBGridSearchPanel.h"
#include "tests/app_signin/TestPages.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ServerGate.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <signal.h>

namespace {

const QByteArray GroupListPath = "/cgi-bin/get_group_list";
const QString NotSignedIn = QStringLiteral("请先登录后再按按钮！");

QStringList GroupNames(const TMemTable &Table)
{
    QStringList Names;
    for (int I = 0; I < Table.RecordCount(); ++I)
        Names.append(Table.RecordAt(I)->Value(1).toString());
    return Names;
}

// How many group rows are ticked.
int Ticked(const TMemTable &Table)
{
    int Count = 0;
    for (int I = 0; I < Table.RecordCount(); ++I)
        Count += Table.RecordAt(I)->Value(2).toBool() ? 1 : 0;
    return Count;
}

} // namespace

class TestSignIn : public QObject
{
    Q_OBJECT

private:
    // The two windows as start-up makes them, on the local site, once the sign-in window's
    // first page is in.
    struct TWindows
    {
        std::unique_ptr<TFrmMain> Main;
        TFrmLogin *Login = nullptr;

        explicit TWindows(const TTestSite &Site)
            : TWindows(Site.Host())
        {
        }

        explicit TWindows(const QString &Host)
        {
            Main = std::make_unique<TFrmMain>(Host);
            Login = new TFrmLogin(*Main, Main.get());
            Main->FrmLogin = Login;
        }

        bool WaitLoaded()
        {
            QSignalSpy Loaded(Login->WebBrowser1->Page(), &QWebEnginePage::loadFinished);
            return Loaded.wait(60000) && Loaded.first().first().toBool();
        }

        bool Open(const QString &Url)
        {
            QSignalSpy Loaded(Login->WebBrowser1->Page(), &QWebEnginePage::loadFinished);
            Login->WebBrowser1->Navigate(Url);
            return Loaded.wait(60000) && Loaded.first().first().toBool();
        }

        // Presses "登录账号". While runs once the sign-in window is up; a window still open after
        // it is closed, so the modal showing always ends.
        void SignIn(const std::function<void(TFrmLogin &)> &While)
        {
            TFrmLogin *Window = Login;
            QTimer::singleShot(0, Window, [Window, While] {
                While(*Window);
                if (Window->isVisible())
                    Window->reject();
            });
            Main->BtnLogin->click();
        }
    };

    static void PressDone(TFrmLogin &Login) { Login.BtnLoginDone->click(); }

    static void AddFileRow(TFrmMain &Main)
    {
        Main.MemTable1.InsertRecord({QStringLiteral("X(1001)"), QStringLiteral("a.txt"), 10, QStringLiteral("n(1)"),
                                     QStringLiteral("2015-03-01 10:00:00"), 1, QStringLiteral("永不过期"),
                                     QStringLiteral("/104/a")});
    }

private Q_SLOTS:
    void layout()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("", ""));
        TWindows W(Site);
        TFrmLogin &Login = *W.Login;

        // Created hidden, with no modal result and no caption, loading the home page.
        QVERIFY(Login.isHidden());
        QCOMPARE(Login.result(), 0);
        QVERIFY(Login.windowTitle().isEmpty());
        QCOMPARE(Login.HomeAddress(), QStringLiteral("http://%1/").arg(Site.Host()));
        QVERIFY(W.WaitLoaded());
        QCOMPARE(Login.WebBrowser1->LocationURL(), Login.HomeAddress());
        QCOMPARE(Site.RequestsFor("/").size(), 1);

        // Restored: 531 by 307, centred over the main window, "Tahoma" 11 pixels.
        QCOMPARE(Login.size(), QSize(531, 307));
        QVERIFY((Login.geometry().center() - W.Main->geometry().center()).manhattanLength() <= 1);
        QCOMPARE(Login.font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(Login.font().pixelSize(), 11);

        Login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Login));
        QCOMPARE(Login.StatusBar1->height(), 19);
        QCOMPARE(Login.WebBrowser1->geometry(), QRect(0, 0, 531, 307 - 19));
        QCOMPARE(Login.BtnLoginDone->text(), QStringLiteral("登录好了"));
        QCOMPARE(Login.BtnLoginDone->geometry(), QRect(531 - 75, 0, 75, 33));
        QVERIFY(!Login.BtnLoginDone->autoDefault() && !Login.BtnLoginDone->isDefault());

        // Anchored to the top right corner.
        for (const QSize &Size : {QSize(900, 640), QSize(400, 250)}) {
            Login.resize(Size);
            QTRY_COMPARE(Login.size(), Size);
            QCOMPARE(Login.BtnLoginDone->geometry(), QRect(Size.width() - 75, 0, 75, 33));
            QCOMPARE(Login.WebBrowser1->geometry(), QRect(0, 0, Size.width(), Size.height() - 19));
        }

        // Colours, and the highlight under the mouse.
        TRzButton *Button = Login.BtnLoginDone;
        QCOMPARE(Button->grab().toImage().pixelColor(0, 0), QColor(0, 60, 116));
        QCOMPARE(Button->grab().toImage().pixelColor(4, 16), QColor(244, 244, 240));
        QEnterEvent Enter(QPointF(4, 16), QPointF(4, 16), Button->mapToGlobal(QPointF(4, 16)));
        QApplication::sendEvent(Button, &Enter);
        QVERIFY(Button->IsHot());
        QVERIFY(Button->grab().toImage().pixelColor(4, 16) != QColor(244, 244, 240));

        // Escape, which pages hand back, does not end the sign-in.
        QTest::keyClick(&Login, Qt::Key_Escape);
        QVERIFY(Login.isVisible());
    }

    void captionFollowsThePageTitle()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("QQ group", ""));
        TWindows W(Site);
        QTRY_COMPARE_WITH_TIMEOUT(W.Login->windowTitle(), QStringLiteral("QQ group - By Talvik 2015.03"), 60000);
        QVERIFY(W.Login->WebBrowser1->ExecScript(QStringLiteral("document.title = 'Later';"),
                                                 QStringLiteral("javascript")));
        QTRY_COMPARE(W.Login->windowTitle(), QStringLiteral("Later - By Talvik 2015.03"));
    }

    void statusBarShowsTheBrowsersStatusText()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("", ""));
        TWindows W(Site);
        Q_EMIT W.Login->WebBrowser1->OnStatusTextChange(QStringLiteral("http://example.invalid/link"));
        QCOMPARE(W.Login->StatusBar1->currentMessage(), QStringLiteral("http://example.invalid/link"));
        QVERIFY(W.WaitLoaded());
        QTRY_COMPARE(W.Login->StatusBar1->currentMessage(), QString());
    }

    void pageWithoutTokenFunction()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("no QWT here", "document.cookie = 'uin=o001';"));
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;
        W.Main->COOKIE = QStringList{QStringLiteral("old=1")};

        W.Login->show();
        QVERIFY(QTest::qWaitForWindowExposed(W.Login));
        PressDone(*W.Login);
        QCOMPARE(Boxes.Requests.size(), 1);
        QCOMPARE(int(Boxes.Requests.first().Kind), int(TMessageBoxKind::Plain));
        QCOMPARE(Boxes.Requests.first().Text, NotSignedIn);
        QVERIFY(W.Login->isVisible());
        QCOMPARE(W.Login->result(), 0);
        QCOMPARE(W.Main->COOKIE, QStringList{QStringLiteral("old=1")});

        // Once signed in, the same button succeeds.
        Site.Set("/", SignedInPage());
        QVERIFY(W.Open(W.Login->HomeAddress()));
        PressDone(*W.Login);
        QCOMPARE(Boxes.Requests.size(), 1);
        QCOMPARE(W.Main->COOKIE, (QStringList{"uin=o0012345", " skey=@abc", " g_tk=98765"}));
        QVERIFY(W.Login->isHidden());
        QCOMPARE(W.Login->result(), int(QDialog::Accepted));
    }

    void signInLoadsTheGroupList_data()
    {
        QTest::addColumn<bool>("UinFirst");
        QTest::addColumn<QStringList>("Cookies");
        QTest::newRow("uin in first place") << true << QStringList{"uin=o0012345", " skey=@abc", " g_tk=98765"};
        QTest::newRow("uin in later place") << false << QStringList{"skey=@abc", " uin=o0012345", " g_tk=98765"};
    }

    void signInLoadsTheGroupList()
    {
        QFETCH(bool, UinFirst);
        QFETCH(QStringList, Cookies);

        TTestSite Site;
        Site.Set("/", SignedInPage(UinFirst));
        Site.Set(GroupListPath, R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":2,"groupname":"B"}]}})");
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;
        // A ticked group and a file row of an earlier sign-in.
        W.Main->MemTable2.InsertRecord({1001, QStringLiteral("X"), true, QStringLiteral("X(1001)")});
        AddFileRow(*W.Main);

        bool WasMaximized = false;
        bool WasModal = false;
        W.SignIn([&](TFrmLogin &Login) {
            WasMaximized = Login.isMaximized();
            WasModal = QApplication::activeModalWidget() == &Login;
            PressDone(Login);
        });

        QVERIFY(WasMaximized);
        QVERIFY(WasModal);
        QVERIFY(Boxes.Requests.isEmpty());
        QVERIFY(W.Login->isHidden());
        QCOMPARE(W.Main->COOKIE.mid(0, 3), Cookies);
        QCOMPARE(W.Main->APP_QQ, QStringLiteral("12345"));
        QCOMPARE(W.Main->APP_GTK, QStringLiteral("98765"));

        const QList<RecordedRequest> Requests = Site.RequestsFor(GroupListPath);
        QCOMPARE(Requests.size(), 1);
        QVERIFY(Requests.first().Target.startsWith("/cgi-bin/get_group_list?uin=12345&ua=&random="));
        QVERIFY(Requests.first().Target.endsWith("&g_tk=98765"));
        QCOMPARE(Requests.first().Header("Cookie"), (Cookies.join(';') + QLatin1Char(';')).toLatin1());

        // The fresh list, nothing ticked, and no file rows.
        QCOMPARE(GroupNames(W.Main->MemTable2), (QStringList{"B", "A"}));
        QCOMPARE(W.Main->MemTable2.Lookup(QStringLiteral("C"), true, QStringLiteral("QunName")), QVariant());
        QCOMPARE(W.Main->MemTable1.RecordCount(), 0);
        // The home page was shown as it was: no reload.
        QCOMPARE(Site.RequestsFor("/").size(), 1);
    }

    void closingTheWindowChangesNothing()
    {
        TTestSite Site;
        Site.Set("/", SignedInPage());
        Site.Set(GroupListPath, R"({"data":{"group":[]}})");
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        W.Main->COOKIE = QStringList{QStringLiteral("old=1")};
        W.Main->APP_QQ = QStringLiteral("1");
        AddFileRow(*W.Main);

        W.SignIn([](TFrmLogin &Login) { Login.close(); });
        QVERIFY(W.Login->isHidden());
        QCOMPARE(W.Main->COOKIE, QStringList{QStringLiteral("old=1")});
        QCOMPARE(W.Main->APP_QQ, QStringLiteral("1"));
        QVERIFY(Site.RequestsFor(GroupListPath).isEmpty());
        QCOMPARE(W.Main->MemTable1.RecordCount(), 1);

        // A failed press and then the close command: still nothing.
        TMessageBoxRecorder Boxes;
        Site.Set("/", TTestSite::Page("", ""));
        QVERIFY(W.Open(W.Login->HomeAddress()));
        W.SignIn([](TFrmLogin &Login) { PressDone(Login); });
        QCOMPARE(Boxes.Requests.size(), 1);
        QCOMPARE(W.Main->COOKIE, QStringList{QStringLiteral("old=1")});
        QVERIFY(Site.RequestsFor(GroupListPath).isEmpty());
    }

    // A sign-in whose group list answer is malformed, after a sign-in that listed the groups A
    // and B and a tick that listed B's file: every good group is listed (or, for an answer
    // without a list, the groups stay), none ticked, no file row left, and one message, shown
    // once the grids already show that.
    void malformedGroupListsAfterSignIn_data()
    {
        QTest::addColumn<QByteArray>("Answer");
        QTest::addColumn<QStringList>("Groups"); // top first
        QTest::addColumn<QString>("Told");

        const auto LeftOut = [](const QString &Item) {
            return QStringLiteral("群列表中有 1 项无法列出，已跳过：\n") + Item;
        };
        const auto NoList = [](const QString &Why) {
            return QStringLiteral("未能获取群列表：%1。\n原来的群列表保持不变。").arg(Why);
        };
        QTest::newRow("bad group number")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":"12x","groupname":"B"},)"
                          R"({"groupid":3,"groupname":"C"}]}})")
            << QStringList{"C", "A"} << LeftOut(QStringLiteral("“B”：群号“12x”不是整数"));
        QTest::newRow("missing name")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":2},{"groupid":3,"groupname":"C"}]}})")
            << QStringList{"C", "A"} << LeftOut(QStringLiteral("第 2 项：没有群名称（groupname）"));
        QTest::newRow("an item that is no object")
            << QByteArray(R"({"data":{"group":[{"groupid":1,"groupname":"A"},"B",{"groupid":3,"groupname":"C"}]}})")
            << QStringList{"C", "A"} << LeftOut(QStringLiteral("第 2 项：不是群条目"));
        QTest::newRow("group of another kind")
            << QByteArray(R"({"data":{"group":{"groupid":1,"groupname":"A"}}})")
            << QStringList{"B", "A"} << NoList(QStringLiteral("服务器的回答中的group不是数组"));
        QTest::newRow("data of another kind")
            << QByteArray(R"({"data":5})") << QStringList{"B", "A"}
            << NoList(QStringLiteral("服务器的回答中的data不是对象"));
    }

    void malformedGroupListsAfterSignIn()
    {
        QFETCH(QByteArray, Answer);
        QFETCH(QStringList, Groups);
        QFETCH(QString, Told);

        TTestSite Site;
        Site.Set("/", SignedInPage());
        Site.Set(GroupListPath, R"({"data":{"group":[{"groupid":1,"groupname":"A"},{"groupid":2,"groupname":"B"}]}})");
        Site.Set("/cgi-bin/group_share_list",
                 R"({"data":{"item":[{"createtime":1425168000,"busid":104,"filename":"b.txt","filesize":10,)"
                 R"("uploadnick":"n","uploaduin":1,"downloadtimes":0,"filepath":"/104/b"}]}})");
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;
        W.SignIn([](TFrmLogin &Login) { PressDone(Login); });
        QCOMPARE(GroupNames(W.Main->MemTable2), (QStringList{"B", "A"}));
        // B, the current row, ticked: its file is listed.
        W.Main->DBGrid2DblClick();
        QCOMPARE(W.Main->MemTable2.RecordAt(0)->Value(2).toBool(), true);
        QCOMPARE(W.Main->MemTable1.RecordCount(), 1);
        QVERIFY(Boxes.Requests.isEmpty());

        Site.Set(GroupListPath, Answer);
        int FileRowsWhileTold = -1;
        int TicksWhileTold = -1;
        Boxes.OnBox = [&](const TMessageBoxRequest &) {
            FileRowsWhileTold = W.Main->MemTable1.RecordCount();
            TicksWhileTold = Ticked(W.Main->MemTable2);
        };
        W.SignIn([](TFrmLogin &Login) { PressDone(Login); });

        QCOMPARE(Site.RequestsFor(GroupListPath).size(), 2);
        QCOMPARE(Boxes.Texts(), QStringList{Told});
        QCOMPARE(Boxes.Requests.first().Kind, TMessageBoxKind::Plain);
        QCOMPARE(GroupNames(W.Main->MemTable2), Groups);
        QCOMPARE(Ticked(W.Main->MemTable2), 0);
        QCOMPARE(W.Main->MemTable1.RecordCount(), 0);
        QCOMPARE(FileRowsWhileTold, 0);
        QCOMPARE(TicksWhileTold, 0);
    }

    // A second sign-in through the window while the first one's group list waits: the first
    // answer comes late with a cookie of its own and must neither bring the first sign-in's
    // cookies back nor replace the second one's groups. The window's "登录好了" is what tells
    // the waiting request that the sign-in changed.
    void aLateGroupListOfAnEarlierSignInIsDropped()
    {
        const QByteArray FileList = R"({"data":{"item":[{"createtime":1425168000,"busid":104,"filename":"s.txt",)"
                                    R"("filesize":10,"uploadnick":"n","uploaduin":1,"downloadtimes":0,"filepath":"/104/s"}]}})";
        TGate Held;
        std::atomic<int> Lists{0};
        LocalHttpServer Server([&](const RecordedRequest &Request, int) {
            if (Request.Target.startsWith(GroupListPath)) {
                if (Lists.fetch_add(1) == 0) {
                    Held.Wait();
                    return ServerReply::Answer(200, "OK", {{"Set-Cookie", "skey=late"}},
                                               R"({"data":{"group":[{"groupid":1,"groupname":"First"}]}})");
                }
                return ServerReply::Answer(200, "OK", {}, R"({"data":{"group":[{"groupid":2,"groupname":"Second"}]}})");
            }
            if (Request.Target.startsWith("/cgi-bin/group_share_list"))
                return ServerReply::Answer(200, "OK", {}, FileList);
            return ServerReply::Answer(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, SignedInPage());
        });
        const auto OpenAtTheEnd = qScopeGuard([&Held] { Held.Open(); });
        TWindows W(QStringLiteral("127.0.0.1:%1").arg(Server.Port()));
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;

        bool SignedInAgain = false;
        QTimer Poll;
        QObject::connect(&Poll, &QTimer::timeout, W.Main.get(), [&] {
            if (SignedInAgain || !Held.Waiting())
                return;
            SignedInAgain = true;
            W.SignIn([](TFrmLogin &Login) { PressDone(Login); });
            // The user ticks a group of the second sign-in's list before the first one's late
            // answer comes: that sign-in must not take the tick and its files away.
            W.Main->DBGrid2DblClick();
            Held.Open();
        });
        Poll.start(2);
        W.SignIn([](TFrmLogin &Login) { PressDone(Login); });

        QVERIFY(SignedInAgain);
        QCOMPARE(Lists.load(), 2);
        QVERIFY(Boxes.Requests.isEmpty());
        QCOMPARE(W.Main->COOKIE, (QStringList{"uin=o0012345", " skey=@abc", " g_tk=98765"}));
        QCOMPARE(GroupNames(W.Main->MemTable2), QStringList{QStringLiteral("Second")});
        QCOMPARE(Ticked(W.Main->MemTable2), 1);
        QCOMPARE(W.Main->MemTable1.RecordCount(), 1);
    }

    // The window closed by the user while the token script still runs: the user's close stands,
    // nothing is captured and no group list is asked for.
    void closingTheWindowWhileTheScriptRuns()
    {
        TTestSite Site;
        // A token function that takes its time, as a slow page's does.
        Site.Set("/", TTestSite::Page("slow", "document.cookie = 'uin=o0012345';"
                                              "var QWT = { getACSRFToken: function () {"
                                              " var t = Date.now(); while (Date.now() - t < 1500) {} return 98765; } };"));
        Site.Set(GroupListPath, R"({"data":{"group":[]}})");
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;
        W.Main->COOKIE = QStringList{QStringLiteral("old=1")};
        W.Main->APP_QQ = QStringLiteral("1");

        bool ClosedDuringTheScript = false;
        W.SignIn([&](TFrmLogin &Login) {
            QTimer::singleShot(300, &Login, [&Login] { Login.close(); });
            PressDone(Login);
            ClosedDuringTheScript = Login.isHidden();
        });
        QVERIFY(ClosedDuringTheScript);
        QVERIFY(W.Login->isHidden());
        QCOMPARE(W.Login->result(), int(QDialog::Rejected));
        QVERIFY(Boxes.Requests.isEmpty());
        QCOMPARE(W.Main->COOKIE, QStringList{QStringLiteral("old=1")});
        QCOMPARE(W.Main->APP_QQ, QStringLiteral("1"));
        QVERIFY(Site.RequestsFor(GroupListPath).isEmpty());
    }

    // The page's renderer dies while the token script's answer is awaited: the wait ends at once
    // (not at the script's time limit) with "请先登录后再按按钮！", and the window stays open.
    void aRendererThatDiesEndsTheWaitAtOnce()
    {
        TTestSite Site;
        // The token function would not return for a minute; the renderer is ended meanwhile.
        Site.Set("/", TTestSite::Page("stuck", "document.cookie = 'uin=o0012345';"
                                               "var QWT = { getACSRFToken: function () {"
                                               " var t = Date.now(); while (Date.now() - t < 60000) {} return 98765; } };"));
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        TMessageBoxRecorder Boxes;
        W.Main->COOKIE = QStringList{QStringLiteral("old=1")};
        QWebEnginePage *Page = W.Login->WebBrowser1->Page();
        const qint64 Renderer = Page->renderProcessPid();
        QVERIFY(Renderer > 0);
        QSignalSpy Terminated(Page, &QWebEnginePage::renderProcessTerminated);

        qint64 Waited = -1;
        bool OpenAfterTheWait = false;
        W.SignIn([&](TFrmLogin &Login) {
            // The test's own renderer, ended by its process id once the script is under way.
            QTimer::singleShot(500, &Login, [Renderer] { ::kill(pid_t(Renderer), SIGKILL); });
            QElapsedTimer Timer;
            Timer.start();
            PressDone(Login);
            Waited = Timer.elapsed();
            OpenAfterTheWait = Login.isVisible();
        });
        QCOMPARE(Terminated.size(), 1);
        QVERIFY2(Waited >= 0 && Waited < 10000, qPrintable(QString::number(Waited)));
        QVERIFY(OpenAfterTheWait);
        QCOMPARE(Boxes.Texts(), QStringList{NotSignedIn});
        QCOMPARE(W.Main->COOKIE, QStringList{QStringLiteral("old=1")});
    }

    void reloadRule_data()
    {
        QTest::addColumn<QString>("Path");   // where the browser is when the window is shown
        QTest::addColumn<bool>("Reloads");
        QTest::newRow("home address") << QStringLiteral("/") << false;
        QTest::newRow("another page") << QStringLiteral("/other") << true;
        QTest::newRow("home page under another text") << QStringLiteral("/#top") << true;
    }

    void reloadRule()
    {
        QFETCH(QString, Path);
        QFETCH(bool, Reloads);

        TTestSite Site;
        Site.Set("/", TTestSite::Page("home", ""));
        Site.Set("/other", TTestSite::Page("other", ""));
        TWindows W(Site);
        QVERIFY(W.WaitLoaded());
        if (Path != QLatin1String("/")) {
            if (Path.contains(QLatin1Char('#'))) {
                // A move inside the page loads nothing.
                W.Login->WebBrowser1->Navigate(Site.Url(Path));
                QTRY_COMPARE(W.Login->WebBrowser1->LocationURL(), Site.Url(Path));
            } else {
                QVERIFY(W.Open(Site.Url(Path)));
            }
        }
        const QString Location = W.Login->WebBrowser1->LocationURL();
        QCOMPARE(Location, Site.Url(Path));
        // The page the browser is on, which a reload asks for again (the home page is never
        // asked for in its place).
        const QByteArray PagePath = QUrl(Location).path().toLatin1();
        const int Before = Site.RequestsFor(PagePath).size();
        const int HomeBefore = Site.RequestsFor("/").size();

        QSignalSpy Loads(W.Login->WebBrowser1->Page(), &QWebEnginePage::loadFinished);
        W.Login->show();
        if (Reloads) {
            QVERIFY(Loads.wait(60000));
            QCOMPARE(Site.RequestsFor(PagePath).size(), Before + 1);
            if (PagePath != "/")
                QCOMPARE(Site.RequestsFor("/").size(), HomeBefore);
        } else {
            // Nothing starts loading (waited for a while, as absence cannot be waited for).
            QVERIFY(!Loads.wait(1500));
            QCOMPARE(Site.RequestsFor(PagePath).size(), Before);
        }
        QCOMPARE(W.Login->WebBrowser1->LocationURL(), Location);
    }
};

int main(int argc, char *argv[])
{
    TEmbeddedWB::PrepareEngine();
    TApplication Application(argc, argv);
    TestSignIn Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestSignIn.moc"
