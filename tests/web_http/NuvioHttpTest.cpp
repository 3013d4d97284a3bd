// The HTTP client class apart from the network: its defaults, the headers it puts into a request,
// and filling a result without an answer.
#include "web/uNuvioHTTP.h"

#include "tests/web_http/HeaderPairs.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(NuvioHttp, CreateSetsTheDefaults)
{
    TNuvioHTTP http;
    EXPECT_TRUE(http.URL.startsWith(QStringLiteral("http")));
    EXPECT_TRUE(http.Cookie.isEmpty());
    EXPECT_TRUE(http.Referer.isEmpty());
    EXPECT_EQ(http.UserAgent, QStringLiteral("Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                                             "Chrome/36.0.1985.67 Safari/537.36"));
    ASSERT_NE(http.Headers, nullptr);
    EXPECT_TRUE(http.Headers->AllHeaders().isEmpty());
}

TEST(NuvioHttp, FillHeaderSetsItsThreeHeadersAndDropsEveryEmptyOne)
{
    const struct { const char *Referer, *Cookie, *UserAgent, *Raw; HeaderPairs Expected; } cases[] = {
        {"", "", "", "", {}},
        {"http://r/", "", "", "", {{"Referer", "http://r/"}}},
        // the caller's lines of the same names give way to the fields, and go with an empty field
        {"http://r/", "a=1", "UA", "referer: stale\r\nCOOKIE: stale\r\nUser-Agent: stale\r\nX-Keep: 1",
         {{"referer", "http://r/"}, {"COOKIE", "a=1"}, {"User-Agent", "UA"}, {"X-Keep", "1"}}},
        {"", "", "", "Referer: stale\r\nCookie: stale\r\nUser-Agent: stale\r\nX-Keep: 1", {{"X-Keep", "1"}}},
        // every blank or empty header of the caller goes too
        {"", "a=1", "", "X-Empty:\r\nX-Blank:   \r\nX-Tab:\t\r\nX-Keep: k", {{"X-Keep", "k"}, {"Cookie", "a=1"}}},
        // a field of blanks counts as empty
        {"   ", "\t", " ", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Raw);
        TNuvioHTTP http;
        http.Referer = QString::fromUtf8(c.Referer);
        http.Cookie = QString::fromUtf8(c.Cookie);
        http.UserAgent = QString::fromUtf8(c.UserAgent);
        http.Headers->SetRawWideHeaders(QString::fromUtf8(c.Raw));
        http.FillHeader();
        EXPECT_EQ(Entries(*http.Headers), c.Expected);
    }
}

TEST(NuvioHttp, GetHTTPResultWithoutAnAnswerLeavesTheRecord)
{
    TNuvioHTTP http;
    http.Cookie = QStringLiteral("a=1");
    THTTPResult result{QStringLiteral("h"), QStringLiteral("c"), QStringLiteral("e"), TNetFailure::Stalled,
                       QStringLiteral("hd"), QStringLiteral("l"), 7, "b"};
    http.GetHTTPResult(nullptr, result);
    EXPECT_EQ(result.HTML, QStringLiteral("h"));
    EXPECT_EQ(result.Cookie, QStringLiteral("c"));
    EXPECT_EQ(result.ErrStr, QStringLiteral("e"));
    EXPECT_EQ(result.Failure, TNetFailure::Stalled);
    EXPECT_EQ(result.Headers, QStringLiteral("hd"));
    EXPECT_EQ(result.Location, QStringLiteral("l"));
    EXPECT_EQ(result.StatusCode, 7);
    EXPECT_EQ(result.HTMLBytes, QByteArray("b"));
    EXPECT_EQ(http.Cookie, QStringLiteral("a=1"));
}
