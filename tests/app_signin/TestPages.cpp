/*
 * Serves canned pages from a local HTTP server, chosen by the request path without its query. Set
 * and the server's reply callback lock the same mutex on the answer map, so a test can change an
 * answer while the server is answering. RequestsFor filters the server's recorded requests by the
 * same query-free path.
 */
#include "tests/app_signin/TestPages.h"

namespace {

QByteArray PathOf(const QByteArray &Target)
{
    // Cuts at the first '?', so "/cgi-bin/x?uin=1" gives "/cgi-bin/x". A target with no '?' is
    // returned whole.
    const qsizetype Query = Target.indexOf('?');
    return Query < 0 ? Target : Target.left(Query);
}

} // namespace

TTestSite::TTestSite()
    : Server([this](const RecordedRequest &Request, int) {
        const std::lock_guard<std::mutex> Lock(FMutex);
        const auto Found = FAnswers.constFind(PathOf(Request.Target));
        // Any path with no answer set gets a 404 with an empty body and no headers.
        if (Found == FAnswers.constEnd())
            return ServerReply::Answer(404, "Not Found", {}, QByteArray());
        return ServerReply::Answer(200, "OK", {{"Content-Type", Found->ContentType}}, Found->Body);
    })
{
}

QByteArray TTestSite::Page(const QByteArray &Title, const QByteArray &Script)
{
    QByteArray Html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
    if (!Title.isEmpty())
        Html += "<title>" + Title + "</title>";
    Html += "<script>" + Script + "</script></head><body><p>page</p></body></html>";
    return Html;
}

void TTestSite::Set(const QByteArray &Path, const QByteArray &Body, const QByteArray &ContentType)
{
    const std::lock_guard<std::mutex> Lock(FMutex);
    FAnswers[Path] = TAnswer{Body, ContentType};
}

QList<RecordedRequest> TTestSite::RequestsFor(const QByteArray &Path) const
{
    QList<RecordedRequest> Result;
    // All recorded requests whose query-free path matches are counted, so "/a?x=1" and "/a?x=2"
    // both count for "/a".
    for (const RecordedRequest &Request : Server.Requests())
        if (PathOf(Request.Target) == Path)
            Result.append(Request);
    return Result;
}

QString TTestSite::Host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(Server.Port());
}

QByteArray SignedInPage(bool UinFirst)
{
    const QByteArray Uin = "document.cookie = 'uin=o0012345';";
    const QByteArray Skey = "document.cookie = 'skey=@abc';";
    // UinFirst only swaps the order of the two cookie assignments. The token script follows them
    // either way.
    return TTestSite::Page("QQ group", (UinFirst ? Uin + Skey : Skey + Uin)
                                            + "var QWT = { getACSRFToken: function () { return 98765; } };");
}
