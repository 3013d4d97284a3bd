// The fake group space that the journey tests stand on: its sign-in, its token, its answers and
// its refusals, checked with plain requests so that a journey test failing points at the client.
#include "tests/support/FakeGroupSpace.h"
#include "tests/support/QtPrinters.h"

#include "platform/json/TJSONArray.h"
#include "platform/json/TJSONObject.h"
#include "platform/net/THttpClient.h"
#include "web/uFunction.h"

#include <QJSEngine>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Kind = FakeGroupSpace::Kind;

struct Fetched
{
    int Status = 0;
    QByteArray Bytes;
};

// One GET with exactly the Cookie and Referer given, the body taken as bytes.
Fetched Fetch(const QString &Address, const QString &Cookie, const QString &Referer)
{
    THttpClient Client;
    std::unique_ptr<THttpRequest> Request = Client.CreateRequest();
    Request->SetUri(Address);
    if (!Cookie.isEmpty())
        Request->Headers().SetValue(QStringLiteral("Cookie"), Cookie);
    if (!Referer.isEmpty())
        Request->Headers().SetValue(QStringLiteral("Referer"), Referer);
    const std::unique_ptr<THttpResponse> Response = Client.Send(*Request);
    return {Response->StatusCode(), Response->ContentAsBytes()};
}

// The signed-in client's side: its cookie string, kept up to date by HTTPGet as the client's
// own requests keep it.
class SignedInClient
{
public:
    // Signs in through the fake's login form, just as the first test does by hand. HTTPGet merges
    // each answer's Set-Cookie headers into Cookie, so the uin and skey cookies are in it once the
    // call returns.
    explicit SignedInClient(FakeGroupSpace &Space)
        : FSpace(Space)
    {
        THTTPResult Result;
        // The third argument carries the form fields; the referer is the home address.
        HTTPGet(Space.HomeAddress() + QStringLiteral("login"), Space.HomeAddress(),
                QStringLiteral("u=%1&p=%2").arg(FakeGroupSpace::Account, FakeGroupSpace::Password), Cookie, Result);
        // What "登录好了" adds: the page's token as the cookie g_tk.
        Cookie += QStringLiteral("; g_tk=") + Space.GTk();
    }

    // An endpoint asked as the main window asks it: account, token, the "/group" referer.
    std::unique_ptr<TJSONObject> Ask(const QString &PathAndQuery)
    {
        const QString Address = QStringLiteral("http://") + FSpace.Host() + PathAndQuery
            + QStringLiteral("&uin=%1&g_tk=%2").arg(FakeGroupSpace::Account, FSpace.GTk());
        THTTPResult Result;
        HTTPGet(Address, FSpace.GroupPage(), QString(), Cookie, Result);
        // This is an EXPECT and not an ASSERT, so a wrong status is reported but the body is still
        // parsed. The callers ASSERT_TRUE the returned pointer before using it.
        EXPECT_EQ(Result.StatusCode, 200) << Address.toStdString();
        return ParseJSONObject(Result.HTML);
    }

    // Public so that tests can read the merged cookies or copy them. RefusesWhatARealSpaceRefuses
    // keeps a copy as its known-good cookie.
    QString Cookie;

private:
    // Held by reference, so the FakeGroupSpace must outlive the client.
    FakeGroupSpace &FSpace;
};

// Reads the array found under data.<Name>, which is where the group list and file list answers put
// their entries.
const TJSONArray &ArrayAt(const TJSONObject &Answer, const char *Name)
{
    return Answer.Required(QStringLiteral("data")).AsObject().Required(QString::fromLatin1(Name)).AsArray();
}

// A missing field reads as "<absent>", so it can never equal a real expected value. The uploaduin
// check expects exactly this text for files whose UploadUin is empty.
QString Text(const TJSONObject &Object, const char *Name)
{
    const TJSONValue *Value = Object.Get(QString::fromLatin1(Name));
    return Value ? Value->Value() : QStringLiteral("<absent>");
}

} // namespace

TEST(FakeGroupSpace, SignsInThroughItsFormOnly)
{
    FakeGroupSpace Space;
    QString Cookie;
    THTTPResult Home;
    // The visit sends no referer and no form fields, with the cookie string still empty.
    HTTPGet(Space.HomeAddress(), QString(), QString(), Cookie, Home);
    EXPECT_TRUE(Home.HTML.contains(QStringLiteral("<form id=\"loginform\"")));
    EXPECT_TRUE(Home.HTML.contains(FakeGroupSpace::SignInTitle));
    EXPECT_FALSE(Home.HTML.contains(QStringLiteral("QWT")));
    // The page answers set a cookie of their own every other time, the first one included.
    EXPECT_EQ(Cookie, FakeGroupSpace::PageCookieName + QStringLiteral("=n=1"));

    // The same address takes both the wrong and the right password.
    const QString Login = Space.HomeAddress() + QStringLiteral("login");
    THTTPResult Wrong;
    // A wrong password still gets status 200 but sets no skey and does not sign the fake in.
    HTTPGet(Login, Space.HomeAddress(), QStringLiteral("u=%1&p=guess").arg(FakeGroupSpace::Account), Cookie, Wrong);
    EXPECT_EQ(Wrong.StatusCode, 200);
    EXPECT_FALSE(Cookie.contains(QStringLiteral("skey")));
    EXPECT_FALSE(Space.SignedIn());

    THTTPResult Right;
    HTTPGet(Login, Space.HomeAddress(),
            QStringLiteral("u=%1&p=%2").arg(FakeGroupSpace::Account, FakeGroupSpace::Password), Cookie, Right);
    // A right password is answered with a redirect, 302. Its cookies are appended after the page
    // cookie already held, so the page cookie comes first in the string. The uin cookie value is
    // not the plain Account.
    EXPECT_EQ(Right.StatusCode, 302);
    EXPECT_EQ(Cookie, QStringLiteral("page_seen=n=1; uin=o0012345678; skey=") + Space.Skey());
    EXPECT_EQ(Space.UinCookie(), QStringLiteral("o0012345678"));
    EXPECT_TRUE(Space.SignedIn());
    // Visits keeps a log of each request. Refusal is empty for a request the fake accepted.
    const FakeGroupSpace::Visit SignIn = Space.Visits(Kind::SignIn).last();
    EXPECT_EQ(SignIn.Status, 302);
    EXPECT_EQ(SignIn.Refusal, QString());

    THTTPResult SignedIn;
    // Once signed in, the home page carries the token script and no form at all.
    HTTPGet(Space.HomeAddress(), QString(), QString(), Cookie, SignedIn);
    EXPECT_TRUE(SignedIn.HTML.contains(QStringLiteral("getACSRFToken")));
    EXPECT_TRUE(SignedIn.HTML.contains(FakeGroupSpace::SignedInTitle + QStringLiteral("</title>")));
    EXPECT_FALSE(SignedIn.HTML.contains(QStringLiteral("<form")));
    // This holds because HTTPGet merged the page cookie set by the earlier answer.
    EXPECT_TRUE(Space.Visits(Kind::Page).last().CarriedLatestCookie);
}

// The page's script and the fake must agree on the token, or every request after the sign-in
// would be refused for a reason that lies in neither the client nor the browser.
TEST(FakeGroupSpace, PageTokenAgreesWithTheFakesCheck)
{
    FakeGroupSpace Space;
    // Starts from a ready signed-in cookie string, skipping the form.
    QString Cookie = Space.SignedInCookieString();
    THTTPResult Page;
    HTTPGet(Space.HomeAddress(), QString(), QString(), Cookie, Page);
    // The greedy ".*" with DotMatchesEverything captures everything from the first <script> to the
    // last </script>.
    const QRegularExpressionMatch Script =
        QRegularExpression(QStringLiteral("<script>(.*)</script>"), QRegularExpression::DotMatchesEverythingOption)
            .match(Page.HTML);
    ASSERT_TRUE(Script.hasMatch());

    // These are worked values of the fake's token. An empty skey gives 5381, and "a" gives
    // 5381*33+97 = 177670.
    EXPECT_EQ(FakeGroupSpace::Token(QString()), 5381);
    EXPECT_EQ(FakeGroupSpace::Token(QStringLiteral("a")), 5381 * 33 + 97);
    // The skey is 160 characters long.
    const QString LongSkey = QStringLiteral("@Zz9").repeated(40); // wraps around many times
    // The cases cover the real sign-in cookie, a bare skey, an skey followed by another cookie (so
    // the script must stop at ";"), no skey at all (which should give the empty-skey token), and
    // non-ASCII characters.
    const struct {
        QString DocumentCookie;
        QString Skey;
    } Cases[] = {
        {QStringLiteral("uin=o0012345678; skey=") + Space.Skey(), Space.Skey()},
        {QStringLiteral("skey=@AbC012xyZ"), QStringLiteral("@AbC012xyZ")},
        {QStringLiteral("a=1; skey=") + LongSkey + QStringLiteral("; g_tk=1"), LongSkey},
        {QStringLiteral("uin=o0012345678"), QString()},
        {QStringLiteral("skey=钥匙"), QStringLiteral("钥匙")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.DocumentCookie.toStdString());
        // A fresh engine for each case, so globals left by one case's script cannot leak into the
        // next.
        QJSEngine Engine;
        QJSValue Document = Engine.newObject();
        Document.setProperty(QStringLiteral("cookie"), C.DocumentCookie);
        // QJSEngine has no DOM. The script's document is therefore a plain object holding only
        // cookie.
        Engine.globalObject().setProperty(QStringLiteral("document"), Document);
        const QJSValue Loaded = Engine.evaluate(Script.captured(1));
        // Stops the case if the script fails to load, rather than calling an undefined QWT.
        ASSERT_FALSE(Loaded.isError()) << Loaded.toString().toStdString();
        const QJSValue Token = Engine.evaluate(QStringLiteral("QWT.getACSRFToken()"));
        ASSERT_TRUE(Token.isNumber()) << Token.toString().toStdString();
        EXPECT_EQ(Token.toInt(), FakeGroupSpace::Token(C.Skey));
    }
}

TEST(FakeGroupSpace, AnswersTheSignedInClientWithItsData)
{
    FakeGroupSpace Space;
    SignedInClient Client(Space);

    // The two random-looking query values are part of the path; Ask adds the account and token
    // after them.
    const std::unique_ptr<TJSONObject> Groups = Client.Ask(QStringLiteral("/cgi-bin/get_group_list?ua=&random=0.5"));
    ASSERT_TRUE(Groups);
    const TJSONArray &GroupList = ArrayAt(*Groups, "group");
    ASSERT_EQ(GroupList.Count(), Space.Groups().size());
    for (int I = 0; I < GroupList.Count(); ++I) {
        const FakeGroupSpace::Group &G = Space.Groups().at(I);
        EXPECT_EQ(Text(GroupList.Item(I).AsObject(), "groupname"), G.Name);
        EXPECT_EQ(Text(GroupList.Item(I).AsObject(), "groupid"), QString::number(G.Id));
        // Some group ids are sent as JSON strings and others as numbers, depending on IdAsText.
        // Text reads both kinds the same way.
        EXPECT_EQ(GroupList.Item(I).AsObject().Required(QStringLiteral("groupid")).Kind() == TJSONKind::String,
                  G.IdAsText);
    }
    // Qun() appends the group id, in parentheses, to the group name.
    EXPECT_EQ(Space.GroupNamed(QStringLiteral("户外(周末)群"))->Qun(), QStringLiteral("户外(周末)群(30000003)"));

    for (const FakeGroupSpace::Group &G : Space.Groups()) {
        SCOPED_TRACE(G.Name.toStdString());
        // One file-list request for each group. Each of these counts towards the endpoint total
        // checked at the end.
        const std::unique_ptr<TJSONObject> Files = Client.Ask(
            QStringLiteral("/cgi-bin/group_share_list?groupid=%1&bussinessid=0&r=0.25&charset=utf-8").arg(G.Id));
        ASSERT_TRUE(Files);
        const TJSONArray &Items = ArrayAt(*Files, "item");
        const QList<FakeGroupSpace::File> Expected = Space.FilesOf(G.Id);
        ASSERT_EQ(Items.Count(), Expected.size());
        for (int I = 0; I < Items.Count(); ++I) {
            const TJSONObject &Item = Items.Item(I).AsObject();
            const FakeGroupSpace::File &F = Expected.at(I);
            EXPECT_EQ(Text(Item, "filename"), F.FileName);
            EXPECT_EQ(Text(Item, "filesize"), QString::number(F.Size));
            EXPECT_EQ(Text(Item, "filepath"), F.FilePath);
            // An empty UploadUin means the field is left out of the answer, not sent empty.
            EXPECT_EQ(Text(Item, "uploaduin"), F.UploadUin.isEmpty() ? QStringLiteral("<absent>") : F.UploadUin);
        }
    }
    EXPECT_TRUE(Space.FilesOf(40000004).isEmpty());
    const FakeGroupSpace::File *Big = Space.FileListedAs(QStringLiteral("完整备份.iso"));
    ASSERT_TRUE(Big);
    // 3221225472 is 3×1024³, which is beyond the range of a 32-bit int.
    EXPECT_EQ(Big->Size, 3221225472);
    EXPECT_FALSE(Big->Listable());
    EXPECT_FALSE(Space.FileListedAs(QStringLiteral("无名氏上传.txt"))->Listable());
    EXPECT_TRUE(Space.FileListedAs(QStringLiteral("资料第一章笔记.txt")));

    // The download address and cookie of a file, and its bytes from the file host, sent in pieces.
    Space.SetDownloadPace(100000, std::chrono::milliseconds(1));
    const FakeGroupSpace::File &Zip = *Space.FileListedAs(QStringLiteral("安装包_v1.06_最终版本.zip"));
    // The file path goes into pa with each "/" written as %2F, the same form as the "unknown file"
    // case in the refusal test.
    const std::unique_ptr<TJSONObject> Address = Client.Ask(
        QStringLiteral("/cgi-bin/group_share_get_downurl?groupid=%1&pa=%2&r=0.75&charset=utf-8")
            .arg(Zip.GroupId)
            .arg(QString(Zip.FilePath).replace(QLatin1Char('/'), QStringLiteral("%2F"))));
    ASSERT_TRUE(Address);
    const TJSONObject &Data = Address->Required(QStringLiteral("data")).AsObject();
    // The answer's cookie field is the file's Key. It is sent back to the file host as
    // FTN5K=<Key>.
    EXPECT_EQ(Text(Data, "cookie"), Zip.Key);
    const QString Url = Text(Data, "url");
    EXPECT_TRUE(Url.startsWith(QStringLiteral("http://") + Space.Host() + QStringLiteral("/ftn_handler/")));
    // The file name is percent-encoded because the listed names are not ASCII.
    const Fetched File = Fetch(Url + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(Zip.FileName)),
                               QStringLiteral("FTN5K=") + Zip.Key, Space.GroupPage());
    EXPECT_EQ(File.Status, 200);
    EXPECT_EQ(File.Bytes.size(), Zip.Size);
    EXPECT_TRUE(File.Bytes == Zip.Bytes);

    // Every endpoint request carried the account, the token, the referer and the sign-in cookies,
    // and the cookie that the answers set now and then was merged into the next request's.
    const QList<FakeGroupSpace::Visit> Visits = Space.Visits();
    // With four groups, for example, the expected count is 1 + 4 + 1 = 6: one group list, one file
    // list per group and one download address.
    int Endpoints = 0;
    for (const FakeGroupSpace::Visit &V : Visits) {
        // Page, sign-in and file-host visits are skipped here; only the three endpoint kinds are
        // checked.
        if (V.What != Kind::GroupList && V.What != Kind::FileList && V.What != Kind::DownloadAddress)
            continue;
        ++Endpoints;
        SCOPED_TRACE(V.Target.toStdString());
        EXPECT_EQ(V.Refusal, QString());
        EXPECT_EQ(V.QueryValue(QStringLiteral("uin")), FakeGroupSpace::Account);
        EXPECT_EQ(V.QueryValue(QStringLiteral("g_tk")), Space.GTk());
        // The token must come twice, once in the query and once as the g_tk cookie added after
        // sign-in.
        EXPECT_EQ(V.Cookie(QStringLiteral("g_tk")), Space.GTk());
        EXPECT_EQ(V.Referer, Space.GroupPage().toUtf8());
        EXPECT_TRUE(V.CarriedLatestCookie);
    }
    EXPECT_EQ(Endpoints, 1 + Space.Groups().size() + 1);
    // The endpoint answers set a cookie of their own, and HTTPGet merged it into the client's
    // string.
    EXPECT_TRUE(Client.Cookie.contains(FakeGroupSpace::EndpointCookieName + QStringLiteral("=n=")));
    // The direct Fetch of the file ran last, so its visit is the last one logged.
    EXPECT_EQ(Visits.last().What, Kind::FileHost);
    EXPECT_EQ(Visits.last().Status, 200);
}

TEST(FakeGroupSpace, RefusesWhatARealSpaceRefuses)
{
    FakeGroupSpace Space;
    SignedInClient Client(Space);
    // Each refusal case below changes one thing against this cookie, the good token or the
    // group-page referer.
    const QString Good = Client.Cookie;
    // %1 is the uin and %2 is g_tk. Group 20150301 is the one whose files the download checks use.
    const QString Query = QStringLiteral("/cgi-bin/group_share_list?groupid=20150301&uin=%1&g_tk=%2");
    const struct {
        const char *What;
        QString PathAndQuery;
        QString Cookie;
        QString Referer;
    } Cases[] = {
        {"no cookies", Query.arg(FakeGroupSpace::Account, Space.GTk()), QString(), Space.GroupPage()},
        {"wrong skey", Query.arg(FakeGroupSpace::Account, Space.GTk()),
         QString(Good).replace(Space.Skey(), QStringLiteral("@000000000")), Space.GroupPage()},
        {"wrong uin", Query.arg(QStringLiteral("87654321"), Space.GTk()), Good, Space.GroupPage()},
        {"uin with its zeros", Query.arg(Space.UinCookie(), Space.GTk()), Good, Space.GroupPage()},
        {"wrong g_tk", Query.arg(FakeGroupSpace::Account, QStringLiteral("5381")), Good, Space.GroupPage()},
        {"no referer", Query.arg(FakeGroupSpace::Account, Space.GTk()), Good, QString()},
        {"home page as referer", Query.arg(FakeGroupSpace::Account, Space.GTk()), Good, Space.HomeAddress()},
        {"unknown group", QStringLiteral("/cgi-bin/group_share_list?groupid=%3&uin=%1&g_tk=%2")
                              .arg(FakeGroupSpace::Account, Space.GTk(), QStringLiteral("周末")), Good, Space.GroupPage()},
        {"unknown file", QStringLiteral("/cgi-bin/group_share_get_downurl?groupid=20150301&pa=%2F104%2Fx&uin=%1&g_tk=%2")
                             .arg(FakeGroupSpace::Account, Space.GTk()), Good, Space.GroupPage()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        QString Cookie = C.Cookie;
        THTTPResult Result;
        HTTPGet(QStringLiteral("http://") + Space.Host() + C.PathAndQuery, C.Referer, QString(), Cookie, Result);
        // Refusals still answer 200, with JSON that has no data member, so the status alone cannot
        // show a refusal.
        EXPECT_EQ(Result.StatusCode, 200);
        const std::unique_ptr<TJSONObject> Answer = ParseJSONObject(Result.HTML);
        ASSERT_TRUE(Answer);
        EXPECT_FALSE(Answer->Get(QStringLiteral("data")));
        // A non-empty Refusal is the fake's record of why it turned the request down.
        EXPECT_NE(Space.Visits().last().Refusal, QString());
    }

    // A request that did not take up the cookie the last answer set is seen as such.
    THTTPResult Stale;
    // Good dates from before the loop. Cookies that answers set during the loop went only into
    // each case's own copy, so this request lacks the latest cookie.
    QString OldCookie = Good;
    HTTPGet(QStringLiteral("http://") + Space.Host() + Query.arg(FakeGroupSpace::Account, Space.GTk()),
            Space.GroupPage(), QString(), OldCookie, Stale);
    EXPECT_FALSE(Space.Visits().last().CarriedLatestCookie);

    // The file host wants the file's own FTN5K cookie and the "/group" referer.
    const FakeGroupSpace::File &Notes = *Space.FileListedAs(QStringLiteral("会议纪要 2015-03.docx"));
    const FakeGroupSpace::File &Other = *Space.FileListedAs(QStringLiteral("家谱.xlsx"));
    const FakeGroupSpace::File &Big = *Space.FileListedAs(QStringLiteral("完整备份.iso"));
    const QString Host = QStringLiteral("http://") + Space.Host() + QStringLiteral("/ftn_handler/");
    // Only the token is matched. The trailing name "notes.docx" differs from the listed name, yet
    // the first case still expects 200.
    const QString NotesUrl = Host + Notes.Token + QStringLiteral("/notes.docx");
    // Failures over cookie or referer give 403. An unknown token, or a file that is listed only,
    // gives 404.
    const struct {
        const char *What;
        QString Url;
        QString Cookie;
        QString Referer;
        int Status;
    } Downloads[] = {
        {"right cookie and referer", NotesUrl, QStringLiteral("x=1; FTN5K=") + Notes.Key, Space.GroupPage(), 200},
        {"no cookie", NotesUrl, QString(), Space.GroupPage(), 403},
        {"another file's cookie", NotesUrl, QStringLiteral("FTN5K=") + Other.Key, Space.GroupPage(), 403},
        {"no referer", NotesUrl, QStringLiteral("FTN5K=") + Notes.Key, QString(), 403},
        {"another referer", NotesUrl, QStringLiteral("FTN5K=") + Notes.Key, Space.HomeAddress(), 403},
        {"unknown token", Host + QStringLiteral("0123/notes.docx"), QStringLiteral("FTN5K=") + Notes.Key, Space.GroupPage(), 404},
        {"listed only", Host + Big.Token + QStringLiteral("/big.iso"), QStringLiteral("FTN5K=") + Big.Key, Space.GroupPage(), 404},
    };
    for (const auto &D : Downloads) {
        SCOPED_TRACE(D.What);
        const Fetched Answer = Fetch(D.Url, D.Cookie, D.Referer);
        EXPECT_EQ(Answer.Status, D.Status);
        // The file's bytes come back only on 200; every other case must return something else.
        EXPECT_EQ(Answer.Bytes == Notes.Bytes, D.Status == 200);
        EXPECT_EQ(Space.Visits().last().Status, D.Status);
        // Refusal is empty exactly when the status is 200.
        EXPECT_EQ(Space.Visits().last().Refusal.isEmpty(), D.Status == 200);
    }
}
