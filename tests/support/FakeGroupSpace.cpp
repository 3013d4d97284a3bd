/*
 * Imitates a group file-sharing website on a local test server, with fixed groups and files, a
 * random skey per instance and a record of every request. FServer hands each request to Answer,
 * which parses the target, query, cookies and referer into a Visit, routes it by path to a page,
 * sign-in, endpoint or file-host handler, and records the Visit under FMutex for Visits and
 * SignedIn to read. A client signs in at /login for the uin and skey cookies, then calls the
 * endpoints with matching uin and g_tk query values and the /group referer. The download address
 * answer gives a file-host url and a key that ServeFile expects back as the FTN5K cookie. Page and
 * endpoint answers also hand out a rotating cookie whose return each Visit records, and
 * SetDownloadPace makes file bodies arrive in paced chunks.
 */
#include "tests/support/FakeGroupSpace.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <limits>
#include <random>

using json = nlohmann::json;

const QString FakeGroupSpace::Account = QStringLiteral("12345678");
const QString FakeGroupSpace::Password = QStringLiteral("tolvane-2015");
const QString FakeGroupSpace::SignInTitle = QStringLiteral("QQ群共享 - 登录");
const QString FakeGroupSpace::SignedInTitle = QStringLiteral("QQ群共享");
// Cookie names that TakeCookieTurn sets on every other page answer and every other endpoint
// answer.
const QString FakeGroupSpace::PageCookieName = QStringLiteral("page_seen");
const QString FakeGroupSpace::EndpointCookieName = QStringLiteral("api_seen");

namespace {

// Path prefix of the file host. A download url is Host plus this prefix plus the file's token, and
// ServeFile reads the token back from the segment after it.
const QString FileHostPrefix = QStringLiteral("/ftn_handler/");

QString MakeSkey()
{
    // Real skeys are "@" and nine letters or digits.
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device Seed;
    std::mt19937 Generator(Seed());
    // sizeof counts the closing NUL, so the top index is 63 - 2 = 61, the last of the 62
    // characters.
    std::uniform_int_distribution<int> Pick(0, int(sizeof Alphabet) - 2);
    QString Skey = QStringLiteral("@");
    for (int I = 0; I < 9; ++I)
        Skey += QLatin1Char(Alphabet[Pick(Generator)]);
    return Skey;
}

QList<FakeGroupSpace::Group> MakeGroups()
{
    return {
        {20150301, QStringLiteral("技术交流群"), false},
        {30000003, QStringLiteral("户外(周末)群"), true},
        {40000004, QStringLiteral("空群🈳"), false},
        {50000005, QStringLiteral("家人 Family👨‍👩‍👧"), false},
    };
}

// Content that shows any lost, doubled or moved byte: a different pseudo-random run per file.
QByteArray Content(qint64 Size, quint32 Seed)
{
    QByteArray Bytes(Size, Qt::Uninitialized);
    // Multiplying by an odd constant spreads the small file indexes apart, e.g. seed 1 starts at
    // 2654435762. The three shifts below are the xorshift32 step, and each byte is the low byte of
    // the state after one step.
    quint32 State = Seed * 2654435761u + 1;
    for (qint64 I = 0; I < Size; ++I) {
        State ^= State << 13;
        State ^= State >> 17;
        State ^= State << 5;
        Bytes[I] = char(State & 0xff);
    }
    return Bytes;
}

QString HexOf(const QByteArray &Text, int Length)
{
    // First Length lower-case hex digits of the SHA-1 of Text.
    return QString::fromLatin1(QCryptographicHash::hash(Text, QCryptographicHash::Sha1).toHex().left(Length));
}

QList<FakeGroupSpace::File> MakeFiles()
{
    struct Row
    {
        qint64 GroupId;
        const char *Name;
        qint64 Size;
        const char *Nick;
        const char *Uin;
        qint64 CreateTime;
        int BusId;
        int DownloadTimes;
        bool HasContent;
    };
    // Shifting a long long avoids int overflow; the result exceeds qint32's maximum, so Listable
    // is false for that file.
    const qint64 ThreeGiB = 3LL << 30;
    const Row Rows[] = {
        {20150301, "会议纪要 2015-03.docx", 48213, "小王", "10001", 1425168000, 102, 12, true},
        {20150301, "安装包_v1.06_最终版本.zip", (3 << 20) + 17, "Talvik", "10002", 1425285015, 104, 3, true},
        {20150301, "🎉年会照片😀.jpg", 20480, "😀表情包", "10003", 1420070400, 104, 41, true},
        {20150301, "资料\\第一章\\笔记.txt", 1000, "老李", "10004", 1388534400, 102, 0, true},
        {20150301, "Q#1 report.pdf", 777, "Anna", "10005", 1431648000, 104, 5, true},
        {20150301, "what?.txt", 333, "Bob", "10006", 1433116800, 104, 1, true},
        {20150301, "../escape.txt", 64, "Mallory", "10007", 1434326400, 104, 2, true},
        {20150301, "完整备份.iso", ThreeGiB, "管理员", "10008", 1435708800, 102, 7, false},
        {20150301, "无名氏上传.txt", 128, "匿名", "", 1436918400, 104, 0, true},
        {30000003, "路线图.png", 4096, "驴友", "10009", 1438387200, 104, 9, true},
        {50000005, "家谱.xlsx", 9000, "爸爸", "10010", 1441065600, 102, 4, true},
        {50000005, "report 2015.txt", 2500, "妈妈", "10011", 1443657600, 104, 6, true},
    };
    QList<FakeGroupSpace::File> Files;
    quint32 Index = 0;
    for (const Row &R : Rows) {
        // Index counts from 1. The first file's derived values therefore hash "path1", "id1",
        // "token1" and "key1", and its content uses seed 1.
        ++Index;
        FakeGroupSpace::File F;
        F.GroupId = R.GroupId;
        F.FileName = QString::fromUtf8(R.Name);
        F.Size = R.Size;
        F.UploadNick = QString::fromUtf8(R.Nick);
        F.UploadUin = QString::fromLatin1(R.Uin);
        F.CreateTime = R.CreateTime;
        F.BusId = R.BusId;
        F.DownloadTimes = R.DownloadTimes;
        const QByteArray Seed = QByteArray::number(Index);
        // FilePath takes the form /102/<8 hex>-<12 hex> for bus id 102. EndpointBody matches the
        // pa query value against it exactly.
        F.FilePath = QStringLiteral("/%1/%2-%3").arg(R.BusId).arg(HexOf("path" + Seed, 8), HexOf("id" + Seed, 12));
        F.Token = HexOf("token" + Seed, 24);
        F.Key = HexOf("key" + Seed, 16).toUpper();
        // A file without content keeps empty Bytes, which ServeFile answers with 404.
        if (R.HasContent)
            F.Bytes = Content(R.Size, Index);
        Files.append(F);
    }
    return Files;
}

QList<QPair<QString, QString>> SplitPairs(const QByteArray &Text, char Separator, bool Decode)
{
    QList<QPair<QString, QString>> Pairs;
    for (const QByteArray &Piece : Text.split(Separator)) {
        const QByteArray Item = Piece.trimmed();
        if (Item.isEmpty())
            continue;
        const qsizetype Equals = Item.indexOf('=');
        const QByteArray Name = Equals < 0 ? Item : Item.left(Equals);
        const QByteArray Value = Equals < 0 ? QByteArray() : Item.mid(Equals + 1);
        if (Decode)
            Pairs.append({QString::fromUtf8(QByteArray::fromPercentEncoding(Name)),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(Value))});
        else
            Pairs.append({QString::fromUtf8(Name), QString::fromUtf8(Value)});
    }
    return Pairs;
}

QString FirstValue(const QList<QPair<QString, QString>> &Pairs, const QString &Name)
{
    for (const auto &P : Pairs)
        if (P.first == Name)
            return P.second;
    return {};
}

template <typename T, typename Match>
const T *FirstOf(const QList<T> &Items, Match IsIt)
{
    for (const T &Item : Items)
        if (IsIt(Item))
            return &Item;
    return nullptr;
}

std::string Utf8(const QString &Text)
{
    // nlohmann::json expects UTF-8 in std::string, which toStdString produces.
    return Text.toStdString();
}

const ServerReply::HeaderList HtmlType = {{"Content-Type", "text/html; charset=utf-8"}};

QByteArray SignInPage(const QString &Complaint)
{
    QString Html = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n<body>\n"
        "<h1>QQ群共享</h1>\n").arg(FakeGroupSpace::SignInTitle);
    if (!Complaint.isEmpty())
        Html += QStringLiteral("<p id=\"complaint\">%1</p>\n").arg(Complaint);
    Html += QStringLiteral(
        "<form id=\"loginform\" method=\"post\" action=\"/login\">\n"
        "<label>帐号 <input id=\"u\" name=\"u\" type=\"text\"></label>\n"
        "<label>密码 <input id=\"p\" name=\"p\" type=\"password\"></label>\n"
        "<input id=\"go\" type=\"submit\" value=\"登录\">\n"
        "</form>\n</body></html>\n");
    return Html.toUtf8();
}

// The signed-in page's token function: the same hash as FakeGroupSpace::Token, over the value of
// the cookie skey as the page's script sees it.
QByteArray SignedInPage()
{
    return QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
        "<script>\n"
        "var QWT = {\n"
        "  getACSRFToken: function () {\n"
        "    var skey = \"\";\n"
        "    var parts = document.cookie.split(\";\");\n"
        "    for (var i = 0; i < parts.length; i++) {\n"
        "      var part = parts[i].replace(/^\\s+/, \"\");\n"
        "      if (part.indexOf(\"skey=\") === 0) { skey = part.substring(5); break; }\n"
        "    }\n"
        "    var hash = 5381;\n"
        "    for (var j = 0; j < skey.length; j++) hash += (hash << 5) + skey.charCodeAt(j);\n"
        "    return hash & 0x7fffffff;\n"
        "  }\n"
        "};\n"
        "</script></head>\n<body>\n<h1>QQ群共享</h1>\n<p id=\"account\">%2</p>\n</body></html>\n")
        .arg(FakeGroupSpace::SignedInTitle, FakeGroupSpace::Account)
        .toUtf8();
}

} // namespace

QString FakeGroupSpace::Group::Qun() const
{
    // Group name followed by its id in parentheses, e.g. a name N with id 20150301 gives
    // N(20150301).
    return Name + QLatin1Char('(') + QString::number(Id) + QLatin1Char(')');
}

QString FakeGroupSpace::File::ListedName() const
{
    // Name with every backslash removed; FileListedAs compares against this form.
    return QString(FileName).remove(QLatin1Char('\\'));
}

bool FakeGroupSpace::File::Listable() const
{
    // Files above qint32's maximum size or without an uploader uin are not listable. In the fixed
    // data, these are the 3 GiB file and the one with an empty uin.
    return Size <= std::numeric_limits<qint32>::max() && !UploadUin.isEmpty();
}

QString FakeGroupSpace::Visit::QueryValue(const QString &Name) const
{
    return FirstValue(Query, Name);
}

QString FakeGroupSpace::Visit::Cookie(const QString &Name) const
{
    return FirstValue(Cookies, Name);
}

// The server's handler forwards every request to Answer, ignoring its int argument.
FakeGroupSpace::FakeGroupSpace()
    : FSkey(MakeSkey())
    , FGroups(MakeGroups())
    , FFiles(MakeFiles())
    , FServer([this](const RecordedRequest &Request, int) { return Answer(Request); })
{
}

FakeGroupSpace::~FakeGroupSpace()
{
    // Stop before the data the handler reads goes.
    FServer.Stop();
}

QString FakeGroupSpace::Host() const
{
    // Loopback address with the server's port. Every address handed out, download urls included,
    // is built on it.
    return QStringLiteral("127.0.0.1:%1").arg(FServer.Port());
}

QString FakeGroupSpace::HomeAddress() const
{
    return QStringLiteral("http://") + Host() + QLatin1Char('/');
}

QString FakeGroupSpace::GroupPage() const
{
    return QStringLiteral("http://") + Host() + QStringLiteral("/group");
}

QString FakeGroupSpace::UinCookie() const
{
    // Cookie form of the account, "o00" followed by it; the uin query parameter carries the bare
    // account instead.
    return QStringLiteral("o00") + Account;
}

QString FakeGroupSpace::Skey() const
{
    return FSkey;
}

QString FakeGroupSpace::GTk() const
{
    // Decimal text of Token over this instance's skey, the value endpoints expect in g_tk.
    return QString::number(Token(FSkey));
}

qint32 FakeGroupSpace::Token(const QString &Skey)
{
    // The page computes this on numbers whose low 32 bits follow this unsigned arithmetic
    // exactly (hash + (hash << 5) is 33 * hash modulo 2^32), and only those bits reach the mask.
    quint32 Hash = 5381;
    // Iterating QChar walks UTF-16 code units, as charCodeAt does. For the skey "A" (65) the hash
    // is 5381 * 33 + 65 = 177638, which the mask leaves unchanged.
    for (const QChar C : Skey)
        Hash += (Hash << 5) + C.unicode();
    return qint32(Hash & 0x7fffffff);
}

QString FakeGroupSpace::SignedInCookieString() const
{
    // Cookie header value carrying uin, skey and g_tk together, as a signed-in client sends them.
    return QStringLiteral("uin=%1; skey=%2; g_tk=%3").arg(UinCookie(), FSkey, GTk());
}

QString FakeGroupSpace::SignInScript() const
{
    // Script that fills the sign-in form by element id with the account and password, then submits
    // it.
    return QStringLiteral("document.getElementById(\"u\").value=\"%1\";"
                          "document.getElementById(\"p\").value=\"%2\";"
                          "document.getElementById(\"loginform\").submit();")
        .arg(Account, Password);
}

QList<FakeGroupSpace::File> FakeGroupSpace::FilesOf(qint64 GroupId) const
{
    // Copies of the group's files in FFiles order, unlistable ones included.
    QList<File> Result;
    for (const File &F : FFiles)
        if (F.GroupId == GroupId)
            Result.append(F);
    return Result;
}

const FakeGroupSpace::Group *FakeGroupSpace::GroupNamed(const QString &Name) const
{
    return FirstOf(FGroups, [&](const Group &G) { return G.Name == Name; });
}

const FakeGroupSpace::File *FakeGroupSpace::FileListedAs(const QString &ListedName) const
{
    return FirstOf(FFiles, [&](const File &F) { return F.ListedName() == ListedName; });
}

const FakeGroupSpace::File *FakeGroupSpace::FileWithToken(const QString &Token) const
{
    return FirstOf(FFiles, [&](const File &F) { return F.Token == Token; });
}

QList<FakeGroupSpace::Visit> FakeGroupSpace::Visits() const
{
    // Snapshot taken under FMutex, since Record appends to the list from Answer.
    std::lock_guard Lock(FMutex);
    return FVisits;
}

QList<FakeGroupSpace::Visit> FakeGroupSpace::Visits(Kind What) const
{
    QList<Visit> Result;
    // Filters one snapshot, so the lock is not held while scanning.
    for (const Visit &V : Visits())
        if (V.What == What)
            Result.append(V);
    return Result;
}

bool FakeGroupSpace::SignedIn() const
{
    std::lock_guard Lock(FMutex);
    return FSignedIn;
}

void FakeGroupSpace::SetDownloadPace(qsizetype ChunkBytes, std::chrono::milliseconds Pause)
{
    std::lock_guard Lock(FMutex);
    // Read once at the start of each later file download; a ChunkBytes of zero or less sends the
    // whole file at once.
    FPace = {ChunkBytes, Pause};
}

void FakeGroupSpace::Record(const Visit &V)
{
    std::lock_guard Lock(FMutex);
    FVisits.append(V);
}

// Lets the chosen handler fill in status and refusal, then records the Visit; unknown paths
// answered with 404 are recorded too. The path is the raw target before '?', not percent-decoded,
// so routing compares the bytes as sent.
ServerReply FakeGroupSpace::Answer(const RecordedRequest &Request)
{
    Visit V;
    V.Method = Request.Method;
    V.Target = Request.Target;
    const qsizetype QueryStart = Request.Target.indexOf('?');
    V.Path = QString::fromUtf8(QueryStart < 0 ? Request.Target : Request.Target.left(QueryStart));
    if (QueryStart >= 0)
        V.Query = SplitPairs(Request.Target.mid(QueryStart + 1), '&', true);
    V.CookieHeader = Request.Header("Cookie");
    V.Cookies = SplitPairs(V.CookieHeader, ';', false);
    V.Referer = Request.Header("Referer");

    ServerReply Reply;
    if (V.Path == QLatin1String("/") || V.Path == QLatin1String("/group")) {
        V.What = Kind::Page;
        // Both / and /group serve the signed-in page only when the uin and skey cookies match this
        // instance, otherwise the plain sign-in page; either way the answer is a 200.
        Reply = ServePage(V, CarriesSignInCookies(V) ? SignedInPage() : SignInPage({}));
    } else if (V.Path == QLatin1String("/login")) {
        V.What = Kind::SignIn;
        Reply = ServeSignIn(V, Request);
    } else if (V.Path == QLatin1String("/cgi-bin/get_group_list")) {
        V.What = Kind::GroupList;
        Reply = ServeEndpoint(V);
    } else if (V.Path == QLatin1String("/cgi-bin/group_share_list")) {
        V.What = Kind::FileList;
        Reply = ServeEndpoint(V);
    } else if (V.Path == QLatin1String("/cgi-bin/group_share_get_downurl")) {
        V.What = Kind::DownloadAddress;
        Reply = ServeEndpoint(V);
    } else if (V.Path.startsWith(FileHostPrefix)) {
        V.What = Kind::FileHost;
        Reply = ServeFile(V);
    } else {
        V.Status = 404;
        V.Refusal = QStringLiteral("no such page");
        Reply = ServerReply::Answer(404, "Not Found", HtmlType, "<html><body>404</body></html>");
    }
    Record(V);
    return Reply;
}

void FakeGroupSpace::TakeCookieTurn(Visit &V, const QString &Name, int &Counter, QString &Latest,
                                    ServerReply::HeaderList &Headers)
{
    std::lock_guard Lock(FMutex);
    V.CarriedLatestCookie = Latest.isEmpty() || V.Cookie(Name) == Latest;
    if (++Counter % 2 == 1) {
        // The value holds "=" and the Expires date a ",": both are ordinary in real answers.
        Latest = QStringLiteral("n=%1").arg(Counter);
        const QString SetCookie = Name + QLatin1Char('=') + Latest
            + QStringLiteral("; Expires=Fri, 01 Jan 2038 00:00:00 GMT; Path=/");
        Headers.append(qMakePair(QByteArray("Set-Cookie"), SetCookie.toUtf8()));
    }
}

ServerReply FakeGroupSpace::ServePage(Visit &V, const QByteArray &Body)
{
    ServerReply::HeaderList Headers = HtmlType;
    TakeCookieTurn(V, PageCookieName, FPageAnswers, FLatestPageCookie, Headers);
    V.Status = 200;
    return ServerReply::Answer(200, "OK", Headers, Body);
}

ServerReply FakeGroupSpace::ServeSignIn(Visit &V, const RecordedRequest &Request)
{
    // The body is read as a form-encoded query; anything but a POST with both fields matching is
    // refused.
    const QUrlQuery Form(QString::fromUtf8(Request.Body));
    const bool Right = Request.Method == "POST"
        && Form.queryItemValue(QStringLiteral("u"), QUrl::FullyDecoded) == Account
        && Form.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded) == Password;
    if (!Right) {
        // A refusal is still a 200 with the sign-in page and a complaint, and it leaves SignedIn
        // unchanged.
        V.Status = 200;
        V.Refusal = QStringLiteral("wrong account or password");
        return ServerReply::Answer(200, "OK", HtmlType, SignInPage(QStringLiteral("帐号或密码不正确，请重新输入。")));
    }
    {
        std::lock_guard Lock(FMutex);
        FSignedIn = true;
    }
    // Success redirects to / and sets the uin and skey cookies. g_tk is not set here, since the
    // signed-in page's script derives it from skey.
    V.Status = 302;
    ServerReply::HeaderList Headers = HtmlType;
    Headers.append({"Set-Cookie", "uin=" + UinCookie().toUtf8() + "; Path=/"});
    Headers.append({"Set-Cookie", "skey=" + FSkey.toUtf8() + "; Path=/"});
    Headers.append(qMakePair(QByteArray("Location"), QByteArray("/")));
    return ServerReply::Answer(302, "Found", Headers, "<html><body><a href=\"/\">/</a></body></html>");
}

bool FakeGroupSpace::CarriesSignInCookies(const Visit &V) const
{
    return V.Cookie(QStringLiteral("uin")) == UinCookie() && V.Cookie(QStringLiteral("skey")) == FSkey;
}

QString FakeGroupSpace::EndpointRefusal(const Visit &V) const
{
    // Checks run in a fixed order and the first failing reason is returned, or an empty string
    // when the request is accepted. The referer must be exactly the /group address on this host.
    if (!CarriesSignInCookies(V))
        return QStringLiteral("not signed in: the cookies uin and skey are missing or wrong");
    if (V.QueryValue(QStringLiteral("uin")) != Account)
        return QStringLiteral("uin is not the signed-in account");
    if (V.QueryValue(QStringLiteral("g_tk")) != GTk())
        return QStringLiteral("g_tk is not the token of skey");
    if (V.Referer != GroupPage().toUtf8())
        return QStringLiteral("the referer is not the /group page");
    return {};
}

ServerReply FakeGroupSpace::ServeEndpoint(Visit &V)
{
    // The group list is a callback call rather than plain JSON, hence the script content type.
    ServerReply::HeaderList Headers = {{"Content-Type", V.What == Kind::GroupList
                                                            ? "application/x-javascript; charset=utf-8"
                                                            : "application/json; charset=utf-8"}};
    // The cookie turn is taken before the refusal check, so refused calls still advance the
    // endpoint cookie sequence.
    TakeCookieTurn(V, EndpointCookieName, FEndpointAnswers, FLatestEndpointCookie, Headers);
    V.Refusal = EndpointRefusal(V);
    // Endpoints answer 200 even when refusing; the refusal travels in the body as an error code
    // and message.
    V.Status = 200;
    return ServerReply::Answer(200, "OK", Headers, EndpointBody(V));
}

QByteArray FakeGroupSpace::EndpointBody(Visit &V) const
{
    // Produces one of three bodies: the group list wrapped in _GroupMember_Callback with code 0 or
    // 4, a file list or download address with ec 0, or ec 1 with the refusal in every other case.
    json Answer;
    if (V.What == Kind::GroupList) {
        if (V.Refusal.isEmpty()) {
            json List = json::array();
            for (const Group &G : FGroups)
                List.push_back({{"auth", 0},
                                {"flag", 0},
                                {"groupid", G.IdAsText ? json(Utf8(QString::number(G.Id))) : json(G.Id)},
                                {"groupname", Utf8(G.Name)}});
            Answer = {{"code", 0}, {"data", {{"group", List}, {"total", List.size()}}}, {"default", 0}};
        } else {
            Answer = {{"code", 4}, {"em", Utf8(V.Refusal)}};
        }
        // Non-ASCII text as \u escapes (emoji as surrogate pairs), the way this answer comes.
        return "_GroupMember_Callback(" + QByteArray::fromStdString(Answer.dump(-1, ' ', true)) + ");";
    }

    const QString GroupId = V.QueryValue(QStringLiteral("groupid"));
    // Binds to V.Refusal, so reasons found below, an unknown group or file, also land in the
    // recorded Visit.
    QString &Refusal = V.Refusal;
    if (Refusal.isEmpty() && V.What == Kind::FileList) {
        bool Known = false;
        for (const Group &G : FGroups)
            Known = Known || QString::number(G.Id) == GroupId;
        if (Known) {
            json Items = json::array();
            // Every file of the group is listed, unlistable ones included; uploaduin is left out
            // when the uin is empty.
            for (const File &F : FFiles) {
                if (QString::number(F.GroupId) != GroupId)
                    continue;
                json Item = {{"busid", F.BusId},
                             {"createtime", F.CreateTime},
                             {"downloadtimes", F.DownloadTimes},
                             {"filename", Utf8(F.FileName)},
                             {"filepath", Utf8(F.FilePath)},
                             {"filesize", F.Size},
                             {"uploadnick", Utf8(F.UploadNick)}};
                if (!F.UploadUin.isEmpty())
                    Item["uploaduin"] = F.UploadUin.toLongLong();
                Items.push_back(Item);
            }
            Answer = {{"ec", 0}, {"data", {{"item", Items}, {"total", Items.size()}}}};
            return QByteArray::fromStdString(Answer.dump());
        }
        Refusal = QStringLiteral("no such group");
    }
    if (Refusal.isEmpty() && V.What == Kind::DownloadAddress) {
        const QString Path = V.QueryValue(QStringLiteral("pa"));
        for (const File &F : FFiles) {
            // The pa value must equal the file's path exactly. The answer points at the file host
            // by token and returns the key the download must send back as the FTN5K cookie.
            if (QString::number(F.GroupId) == GroupId && F.FilePath == Path) {
                Answer = {{"ec", 0},
                          {"data", {{"url", Utf8(QStringLiteral("http://") + Host() + FileHostPrefix + F.Token)},
                                    {"cookie", Utf8(F.Key)},
                                    {"name", Utf8(F.FileName)}}}};
                return QByteArray::fromStdString(Answer.dump());
            }
        }
        Refusal = QStringLiteral("no such file in that group");
    }
    Answer = {{"ec", 1}, {"em", Utf8(Refusal)}};
    return QByteArray::fromStdString(Answer.dump());
}

ServerReply FakeGroupSpace::ServeFile(Visit &V)
{
    // Only the first path segment after the prefix is the token, so a trailing /name is ignored.
    const QString Rest = V.Path.mid(FileHostPrefix.size());
    const File *F = FileWithToken(Rest.section(QLatin1Char('/'), 0, 0));
    // An unknown token and a file without content both get 404.
    if (!F || F->Bytes.isEmpty()) {
        V.Status = 404;
        V.Refusal = QStringLiteral("no file at that address");
        return ServerReply::Answer(404, "Not Found", HtmlType, "<html><body>404</body></html>");
    }
    bool KeyFound = false;
    for (const auto &C : V.Cookies)
        KeyFound = KeyFound || (C.first == QLatin1String("FTN5K") && C.second == F->Key);
    // The FTN5K cookie is checked first, so a request missing both the key and the referer is
    // refused for the cookie.
    if (!KeyFound || V.Referer != GroupPage().toUtf8()) {
        V.Status = 403;
        V.Refusal = !KeyFound ? QStringLiteral("no FTN5K cookie of that file")
                              : QStringLiteral("the referer is not the /group page");
        return ServerReply::Answer(403, "Forbidden", HtmlType, "<html><body>403</body></html>");
    }

    V.Status = 200;
    Pace P;
    {
        std::lock_guard Lock(FMutex);
        P = FPace;
    }
    // Content-Length is the full size whether the body goes out at once or in chunks.
    const ServerReply::HeaderList Headers = {{"Content-Type", "application/octet-stream"},
                                             {"Content-Length", QByteArray::number(F->Bytes.size())}};
    if (P.ChunkBytes <= 0)
        return ServerReply::Answer(200, "OK", Headers, F->Bytes);
    ServerReply Reply = ServerReply::Answer(200, "OK", Headers, {});
    // Chunks go out with a pause between them but none before the first. For example, a 48213-byte
    // file at 16384 bytes a chunk sends 16384, 16384 and 15445 bytes with two pauses.
    for (qsizetype At = 0; At < F->Bytes.size(); At += P.ChunkBytes) {
        if (At > 0)
            Reply.Pause(P.Pause);
        Reply.Send(F->Bytes.mid(At, P.ChunkBytes));
    }
    return Reply;
}
