// The embedded browser: scripts and their failures, the cookie string, titles and status text,
// no windows of the page's own, nothing kept on disk.
#include "platform/browser/TEmbeddedWB.h"
#include "tests/app_signin/TestPages.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include <memory>

// Qt Test runs each private slot as one test, and a slot ending in _data feeds rows to the slot of
// the same name. Browsers are built per test, and none is shared between tests.
class TestEmbeddedBrowser : public QObject
{
    Q_OBJECT

private:
    // A shown browser with Path of the site loaded.
    static std::unique_ptr<TEmbeddedWB> OpenBrowser(TTestSite &Site, const QString &Path)
    {
        auto Browser = std::make_unique<TEmbeddedWB>();
        Browser->resize(400, 300);
        Browser->show();
        // The spy is attached before Navigate so that a load finishing quickly is still counted.
        QSignalSpy Loaded(Browser->Page(), &QWebEnginePage::loadFinished);
        Browser->Navigate(Site.Url(Path));
        // Gives null when no load finishes within 60 s, or when the first loadFinished carried
        // false, so callers only need to QVERIFY the pointer.
        if (!Loaded.wait(60000) || !Loaded.first().first().toBool())
            return nullptr;
        return Browser;
    }

private Q_SLOTS:
    // A browser that never navigated has no document and an empty location, refuses any script,
    // and yields no cookie string.
    void nothingLoaded()
    {
        TEmbeddedWB Browser;
        QVERIFY(!Browser.HasDocument());
        QVERIFY(Browser.LocationURL().isEmpty());
        QVERIFY(!Browser.ExecScript(QStringLiteral("var a = 1;"), QStringLiteral("javascript")));
        QVERIFY(!Browser.DocumentCookie());
    }

    // Each row pairs a script and a language name with whether ExecScript reports it as run.
    // Anything thrown counts as not run, an Error object as much as a bare value or null, and so
    // does a syntax error. A trailing line comment, a missing semicolon, an empty script and an
    // array result all count as run.
    void scriptOutcomes_data()
    {
        QTest::addColumn<QString>("Script");
        QTest::addColumn<QString>("Language");
        QTest::addColumn<bool>("Ran");

        const QString Js = QStringLiteral("javascript");
        QTest::newRow("the token script") << QStringLiteral("document.cookie=\"g_tk=\"+QWT.getACSRFToken();") << Js << true;
        QTest::newRow("language name in capitals") << QStringLiteral("var a = 1;") << QStringLiteral("JavaScript") << true;
        // The language name is compared without regard to case: "JavaScript" runs, while
        // "vbscript" is refused whatever the script says.
        QTest::newRow("another language") << QStringLiteral("var a = 1;") << QStringLiteral("vbscript") << false;
        QTest::newRow("no such object") << QStringLiteral("NoSuchObject.getACSRFToken();") << Js << false;
        QTest::newRow("raises an Error") << QStringLiteral("throw new Error('x');") << Js << false;
        QTest::newRow("raises a plain value") << QStringLiteral("throw 0;") << Js << false;
        QTest::newRow("raises null") << QStringLiteral("throw null;") << Js << false;
        QTest::newRow("does not parse") << QStringLiteral("document.cookie = (;") << Js << false;
        // A stray closing brace followed by a catch clause must fail as a syntax error rather than
        // change the code around the script.
        QTest::newRow("tries to close the wrapper") << QStringLiteral("} catch (e) {} {") << Js << false;
        QTest::newRow("ends in a line comment") << QStringLiteral("var a = 1 // note") << Js << true;
        QTest::newRow("no semicolon") << QStringLiteral("var a = 1") << Js << true;
        QTest::newRow("empty script") << QString() << Js << true;
        QTest::newRow("value of the script is an array") << QStringLiteral("[1, 2]") << Js << true;
    }

    void scriptOutcomes()
    {
        QFETCH(QString, Script);
        QFETCH(QString, Language);
        QFETCH(bool, Ran);

        TTestSite Site;
        // SignedInPage is loaded so that the token script's QWT object exists for the first row.
        Site.Set("/", SignedInPage());
        const auto Browser = OpenBrowser(Site, QStringLiteral("/"));
        QVERIFY(Browser);
        QCOMPARE(Browser->ExecScript(Script, Language), Ran);
    }

    void scriptRunsAtTheTopLevelOfThePage()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("t", "var Seen = 1;"));
        const auto Browser = OpenBrowser(Site, QStringLiteral("/"));
        QVERIFY(Browser);
        const QString Js = QStringLiteral("javascript");
        // The page's own globals are seen, and the script's are the page's afterwards.
        QVERIFY(Browser->ExecScript(QStringLiteral("if (Seen !== 1) throw 1; var Later = 2;"), Js));
        // This passes only if the first call's var landed on window, which shows the script runs
        // at the page's top level and not inside a function of its own.
        QVERIFY(Browser->ExecScript(QStringLiteral("if (window.Later !== 2) throw 1;"), Js));
    }

    void cookieStringAsThePageSeesIt()
    {
        TTestSite Site;
        Site.Set("/", SignedInPage());
        Site.Set("/plain", TTestSite::Page("t", "document.cookie = 'only=1';"));
        const auto Browser = OpenBrowser(Site, QStringLiteral("/"));
        QVERIFY(Browser);
        QCOMPARE(Browser->DocumentCookie(), QStringLiteral("uin=o0012345; skey=@abc"));
        QVERIFY(Browser->ExecScript(QStringLiteral("document.cookie=\"g_tk=\"+QWT.getACSRFToken();"),
                                    QStringLiteral("javascript")));
        // The token script's assignment adds g_tk after the two cookies the page already had.
        QCOMPARE(Browser->DocumentCookie(), QStringLiteral("uin=o0012345; skey=@abc; g_tk=98765"));

        // Another browser has cookies of its own: nothing is shared through a common store.
        const auto Other = OpenBrowser(Site, QStringLiteral("/plain"));
        QVERIFY(Other);
        // Both pages come from the same site, so seeing only "only=1" shows the first browser's
        // uin, skey and g_tk are kept out of the second.
        QCOMPARE(Other->DocumentCookie(), QStringLiteral("only=1"));
    }

    void nothingKeptOnDisk()
    {
        TEmbeddedWB Browser;
        QWebEngineProfile *Profile = Browser.Page()->profile();
        // Off the record, session-only cookies, an in-memory HTTP cache and a profile apart from
        // the default together mean the browser writes nothing to disk.
        QVERIFY(Profile->isOffTheRecord());
        QCOMPARE(Profile->persistentCookiesPolicy(), QWebEngineProfile::NoPersistentCookies);
        QCOMPARE(Profile->httpCacheType(), QWebEngineProfile::MemoryHttpCache);
        QVERIFY(Profile != QWebEngineProfile::defaultProfile());
    }

    void pageOpensNoWindows()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("t", "")
                          + "<a id=\"blank\" href=\"/popup-link\" target=\"_blank\">new window</a>");
        Site.Set("/popup-script", TTestSite::Page("popup", ""));
        Site.Set("/popup-link", TTestSite::Page("popup", ""));
        Site.Set("/after", TTestSite::Page("after", ""));
        const auto Browser = OpenBrowser(Site, QStringLiteral("/"));
        QVERIFY(Browser);
        // Taken after the first load, so the count is compared only against what the popup
        // attempts could add.
        const QList<QWidget *> WindowsBefore = QApplication::topLevelWidgets();

        // Neither window.open nor a link aimed at a new window opens one.
        QVERIFY(Browser->ExecScript(QStringLiteral("window.open('/popup-script');"), QStringLiteral("javascript")));
        QVERIFY(Browser->ExecScript(QStringLiteral("document.getElementById('blank').click();"),
                                    QStringLiteral("javascript")));
        // Ctrl+N, the new-window command of browsers, is nothing here.
        Browser->View()->setFocus();
        // When the view has a focus proxy, that widget is the one that receives key events, so the
        // shortcut is sent there.
        QWidget *Target = Browser->View()->focusProxy() ? Browser->View()->focusProxy() : Browser->View();
        QTest::keyClick(Target, Qt::Key_N, Qt::ControlModifier);

        // Whatever a window would have loaded would come before this page.
        QSignalSpy Loaded(Browser->Page(), &QWebEnginePage::loadFinished);
        Browser->Navigate(Site.Url(QStringLiteral("/after")));
        // The navigation to /after is used as a barrier: once it has finished, a request any popup
        // made would already be recorded by the site.
        QVERIFY(Loaded.wait(60000));
        QCOMPARE(Browser->LocationURL(), Site.Url(QStringLiteral("/after")));
        QVERIFY(Site.RequestsFor("/popup-script").isEmpty());
        QVERIFY(Site.RequestsFor("/popup-link").isEmpty());
        // An equal count means no top-level window was created by window.open, the _blank link or
        // Ctrl+N.
        QCOMPARE(QApplication::topLevelWidgets().size(), WindowsBefore.size());
    }

    void titleAndStatusText()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("First", ""));
        TEmbeddedWB Browser;
        Browser.show();
        // All three spies exist before Navigate, so that the status text shown during the load is
        // caught.
        QSignalSpy Titles(&Browser, &TEmbeddedWB::OnTitleChange);
        QSignalSpy Status(&Browser, &TEmbeddedWB::OnStatusTextChange);
        QSignalSpy Loaded(Browser.Page(), &QWebEnginePage::loadFinished);
        Browser.Navigate(Site.Url(QStringLiteral("/")));
        QVERIFY(Loaded.wait(60000));
        // QTRY is used because the title signal may come after loadFinished.
        QTRY_VERIFY(!Titles.isEmpty() && Titles.last().first().toString() == QLatin1String("First"));
        // The address while the page loads, nothing once it is in.
        QVERIFY(Status.size() >= 2);
        QCOMPARE(Status.first().first().toString(), Site.Url(QStringLiteral("/")));
        QCOMPARE(Status.last().first().toString(), QString());

        QVERIFY(Browser.ExecScript(QStringLiteral("document.title = 'Second';"), QStringLiteral("javascript")));
        QTRY_COMPARE(Titles.last().first().toString(), QStringLiteral("Second"));
    }

    void browserFreedWhileAScriptIsAwaited()
    {
        TTestSite Site;
        Site.Set("/", TTestSite::Page("t", ""));
        std::unique_ptr<TEmbeddedWB> Owned = OpenBrowser(Site, QStringLiteral("/"));
        QVERIFY(Owned);
        // Ownership is dropped here because the timer deletes the browser; keeping the unique_ptr
        // would delete it a second time.
        TEmbeddedWB *Browser = Owned.release();
        // A handler that runs during the wait frees the browser; the script keeps the page busy
        // long enough for that to happen first.
        QTimer::singleShot(0, [Browser] { delete Browser; });
        // With the browser gone during the wait, ExecScript is expected to report the script as
        // not run.
        QVERIFY(!Browser->ExecScript(
            QStringLiteral("var t = Date.now(); while (Date.now() - t < 500) {}"), QStringLiteral("javascript")));
    }
};

int main(int argc, char *argv[])
{
    // This call comes before the QApplication is constructed, and main keeps that order.
    TEmbeddedWB::PrepareEngine();
    QApplication Application(argc, argv);
    TestEmbeddedBrowser Test;
    return QTest::qExec(&Test, argc, argv);
}

#include "TestEmbeddedBrowser.moc"
