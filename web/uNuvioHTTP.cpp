#include "web/uNuvioHTTP.h"

#include "platform/text/Base64.h"
#include "platform/text/CharsetTable.h"
#include "platform/core/Exception.h"
#include "platform/core/TextUtils.h"
#include "platform/net/EHttpError.h"
#include "platform/net/SafeHeaderValue.h"
#include "platform/net/THttpClient.h"

#include <deque>
#include <unordered_map>
#include <vector>

namespace {

QString WithoutLeadingBlanks(const QString &Text)
{
    qsizetype begin = 0;
    while (begin < Text.size() && Text[begin] == u' ')
        ++begin;
    return Text.mid(begin);
}

// The first entry whose name (the text before its first "=", leading blanks not counted) equals
// Name without regard to letter case; an entry without "=" has no name and never matches.
// The entries of a cookie string while pieces are merged into it. Entries are found by name
// through an index, so that an answer with thousands of cookies (a hostile one, say) costs
// linear time instead of one scan of every entry per piece. Deleted entries stay as holes until
// the join, which keeps every index valid.
class TCookieEntries
{
public:
    explicit TCookieEntries(const QStringList &Entries)
    {
        for (const QString &entry : Entries)
            Append(entry);
    }

    // The first live entry whose name matches (leading blanks not counted, letter case ignored);
    // -1 when none does. An entry without "=" has no name and is never found.
    qsizetype Find(const QString &Name) const
    {
        const auto it = FByName.find(Key(Name));
        return it == FByName.end() || it->second.empty() ? -1 : it->second.front();
    }

    void Replace(qsizetype Index, const QString &Entry) { FEntries[Index] = Entry; }

    void Append(const QString &Entry)
    {
        const qsizetype index = FEntries.size();
        FEntries.push_back(Entry);
        FLive.push_back(true);
        if (const qsizetype eq = Entry.indexOf(u'='); eq >= 0)
            FByName[Key(Entry.left(eq))].push_back(index);
    }

    // Deletes the entry that Find(Name) gave.
    void Delete(const QString &Name)
    {
        std::deque<qsizetype> &indexes = FByName[Key(Name)];
        FLive[indexes.front()] = false;
        indexes.pop_front();
    }

    // The live entries, each followed by CRLF.
    QString Lines() const
    {
        QString lines;
        for (std::size_t i = 0; i < FEntries.size(); ++i)
            if (FLive[i])
                lines += FEntries[i] + QLatin1String("\r\n");
        return lines;
    }

private:
    // Names compare without their leading blanks and without regard to letter case.
    static QString Key(const QString &Name) { return WithoutLeadingBlanks(Name).toCaseFolded(); }

    std::vector<QString> FEntries;
    std::vector<bool> FLive;
    // Live entries of each name, in entry order; replacing keeps an entry's place.
    std::unordered_map<QString, std::deque<qsizetype>> FByName;
};

// The cookie pieces of one Set-Cookie value: the value is cut at every "," (and line break), and
// of each part the text before its first ";" is kept, which drops the attributes. The date of an
// Expires attribute holds a ",", so its tail becomes a piece of its own, one without "=".
QStringList CookiePieces(const QString &SetCookie)
{
    QStringList pieces;
    // Each "," becomes a whole CRLF, so that a lone CR in front of it stays a break of its own.
    for (const QString &part : SplitLines(QString(SetCookie).replace(u',', QLatin1String("\r\n")))) {
        const qsizetype semicolon = part.indexOf(u';');
        pieces.append(semicolon >= 1 ? part.left(semicolon) : part);
    }
    return pieces;
}

} // namespace

QString GetTextBetween(const QString &Text, const QString &StartMarker, const QString &EndMarker)
{
    if (Text.isEmpty() || StartMarker.isEmpty() || EndMarker.isEmpty())
        return {};
    const qsizetype start = Text.indexOf(StartMarker);
    if (start < 0)
        return {};
    const qsizetype from = start + StartMarker.size();
    const qsizetype end = Text.indexOf(EndMarker, from);
    if (end < 0)
        return {};
    return Text.mid(from, end - from);
}

TNuvioHTTP::TNuvioHTTP()
    : FTimeout(20000)
    , URL(QStringLiteral("http://www.talvik.com/"))
    , UserAgent(QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                               "Chrome/36.0.1985.67 Safari/537.36"))
    , Headers(std::make_unique<THttpHeaders>())
{
    FHTTPCli = std::make_unique<THttpClient>();
}

TNuvioHTTP::~TNuvioHTTP() = default;

void TNuvioHTTP::Get(THTTPResult &Result)
{
    Exchange(QStringLiteral("GET"), nullptr, nullptr, Result);
}

void TNuvioHTTP::Post(const QString &PostData, const QString &ContentType, THTTPResult &Result)
{
    Exchange(QStringLiteral("POST"), &ContentType, &PostData, Result);
}

void TNuvioHTTP::Exchange(const QString &Method, const QString *ContentType, const QString *PostData,
                          THTTPResult &Result)
{
    // Building the request is not guarded: an address the layer cannot take leaves as an exception
    // with the record untouched, so that the caller may try again.
    FillHeader();
    const std::unique_ptr<THttpRequest> request = FHTTPCli->CreateRequest();
    request->SetMethod(Method);
    request->SetUri(URL);
    request->SetTimeout(FTimeout);
    request->SetAbortFlag(AbortFlag);
    request->Headers().SetRawWideHeaders(Headers->RawWideHeaders());
    if (PostData) {
        request->Headers().SetValue(QStringLiteral("Content-Type"), *ContentType);
        request->SetContent(TEncoding::ASCII().GetBytes(*PostData));
    }

    try {
        // The collection goes to the request as raw text, which is split into lines again: a CR,
        // LF or NUL inside a value (a Referer, a cookie that came from an answer) would add or cut
        // header lines there. Such a request fails as a whole, with its error text, before
        // anything is sent.
        CheckHeaderValues(*Headers);
        const std::unique_ptr<THttpResponse> response = FHTTPCli->Send(*request);
        GetHTTPResult(response.get(), Result);
    } catch (const Exception &E) {
        Result.ErrStr = E.Message();
        Result.Failure = EHttpError::FailureOf(E);
        Result.HTML.clear();
    }
}

std::unique_ptr<TEncoding> TNuvioHTTP::GetEncoding(const QString &sCharSet) const
{
    return TEncoding::GetEncoding(CharsetToCodePage(sCharSet));
}

QString TNuvioHTTP::GetCharSet(const QString &sHTML) const
{
    if (sHTML.isEmpty())
        return {};
    // QString::toLower folds like the system's own lower-casing, without the Turkish dotless i
    // that a locale-tailored fold would bring into "CHARSET".
    QString s = sHTML;
    s.remove(u'"').remove(u'\'').remove(u' ').remove(u'/');
    s = s.toLower();

    // A meta tag that names the content type wins even when it names no charset; a marker whose
    // span runs over a line break gives way to the next one.
    QString m = GetTextBetween(s, QStringLiteral("<metahttp-equiv=content-typecontent="), QStringLiteral(">"));
    if (m.isEmpty() || m.contains(u'\n')) {
        m = GetTextBetween(s, QStringLiteral("<metacharset="), QStringLiteral(">"));
        if (!m.isEmpty())
            m = QStringLiteral("charset=") + m;
    }
    if (m.isEmpty() || m.contains(u'\n')) {
        m = GetTextBetween(s, QStringLiteral("encoding="), QStringLiteral("?>"));
        if (!m.isEmpty())
            m = QStringLiteral("charset=") + m;
    }
    if (m.isEmpty())
        m = s;
    if (m.isEmpty())
        return QStringLiteral("utf-8");  // the input held nothing but quotes, blanks and slashes
    return TrimWhite(GetTextBetween(m + u';', QStringLiteral("charset="), QStringLiteral(";")));
}

QString TNuvioHTTP::GetBasicAuthStr(const QString &UserName, const QString &Password) const
{
    return EncodeBase64((UserName + u':' + Password).toUtf8());
}

QString TNuvioHTTP::GetHTMLAsText(const QByteArray &Bytes, const QString &ContentType) const
{
    const QString declared = ContentType.isEmpty() ? QString() : GetCharSet(ContentType);
    if (!declared.isEmpty())
        return GetEncoding(declared)->GetString(Bytes);

    // No charset in the header: read the page as ANSI, and if it names a charset of its own,
    // read it again with that one.
    const QString text = TEncoding::ANSI().GetString(Bytes);
    const QString embedded = GetCharSet(text);
    if (!embedded.isEmpty())
        return GetEncoding(embedded)->GetString(Bytes);
    return text;
}

void TNuvioHTTP::FillHeader()
{
    Headers->SetValue(QStringLiteral("Referer"), Referer);
    Headers->SetValue(QStringLiteral("Cookie"), Cookie);
    Headers->SetValue(QStringLiteral("User-Agent"), UserAgent);

    // No header with an empty or blank value goes out, the caller's own lines included.
    const QList<THttpHeaderInfo> all = Headers->AllHeaders();
    Headers->Clear();
    for (const THttpHeaderInfo &h : all)
        if (!TrimWhite(h.FValue).isEmpty())
            Headers->Add(h.FName, h.FValue);
}

void TNuvioHTTP::GetHTTPResult(const THttpResponse *FResponse, THTTPResult &Result)
{
    if (!FResponse)
        return;
    // The order matters: a step that raises leaves the fields after it as the caller had them.
    Result.HTMLBytes = FResponse->ContentAsBytes();
    Result.HTML = GetHTMLAsText(Result.HTMLBytes, FResponse->ContentType());
    Result.ErrStr.clear();
    Result.Failure = TNetFailure::None;
    Result.Location = FResponse->Headers().Get(QStringLiteral("location"));
    Result.StatusCode = FResponse->StatusCode();
    Result.Headers = FResponse->Headers().RawWideHeaders();
    Cookie = ProcCookies(Cookie, FResponse->Headers());
    Result.Cookie = Cookie;
}

QString TNuvioHTTP::ProcCookies(const QString &OldCookie, const THttpHeaders &Headers) const
{
    QStringList pieces;
    for (const THttpHeaderInfo &h : Headers.AllHeaders())
        if (h.FName.toUpper() == u"SET-COOKIE")
            pieces += CookiePieces(h.FValue);

    // Each entry keeps the blank that followed its ";"; the join below absorbs it.
    TCookieEntries entries(SplitLines(QString(OldCookie).replace(u';', QLatin1String("\r\n"))));

    for (const QString &piece : pieces) {
        // A piece without "=" has an empty name and an empty value: it deletes the first entry
        // whose name is empty.
        QString name;
        QString value;
        if (const qsizetype eq = piece.indexOf(u'='); eq >= 0) {
            name = piece.left(eq);
            value = piece.mid(eq + 1);
        }
        const qsizetype match = entries.Find(name);
        // Only an empty value deletes; an Expires date in the past does not.
        if (!value.isEmpty()) {
            if (match >= 0)
                entries.Replace(match, piece);
            else
                entries.Append(piece);
        } else if (match >= 0) {
            entries.Delete(name);
        }
    }

    QString joined = entries.Lines();
    joined = TrimWhite(joined);
    joined.replace(QLatin1String("\r\n"), QLatin1String("; "));
    joined.replace(u'\n', QLatin1String("; "));
    joined.replace(QLatin1String(";  "), QLatin1String("; "));
    return joined;
}
