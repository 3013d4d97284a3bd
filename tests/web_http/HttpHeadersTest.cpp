// The header collection: the raw-text rules both ways, and name matching.
#include "platform/net/THttpHeaders.h"

#include "tests/web_http/HeaderPairs.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(HttpHeaders, RawTextIsNameColonValueLinesAndABlankLine)
{
    THttpHeaders headers;
    EXPECT_EQ(headers.RawWideHeaders(), QStringLiteral("\r\n"));
    headers.SetValue(QStringLiteral("Referer"), QStringLiteral("  http://a/b  "));
    headers.Add(QStringLiteral("Set-Cookie"), QStringLiteral("a=1"));
    headers.Add(QStringLiteral("Set-Cookie"), QStringLiteral("b=2"));
    EXPECT_EQ(headers.RawWideHeaders(), QStringLiteral("Referer:http://a/b\r\nSet-Cookie:a=1\r\nSet-Cookie:b=2\r\n\r\n"));
}

TEST(HttpHeaders, ReadsRawText)
{
    const struct { const char *Text; HeaderPairs Expected; } cases[] = {
        {"Referer: http://x/\r\nCookie:  a=1; b=2 \r\n", {{"Referer", "http://x/"}, {"Cookie", "a=1; b=2"}}},
        // the value is everything after the first colon
        {"X-Url: http://h:80/p", {{"X-Url", "http://h:80/p"}}},
        // continuation lines join with one blank, with blank or tab
        {"X-Long: one\r\n  two\r\n\tthree\r\nNext: n", {{"X-Long", "one two three"}, {"Next", "n"}}},
        // a line without a colon is skipped; an empty name is ignored
        {"garbage\r\nA: 1\r\n: nameless\r\nB: 2", {{"A", "1"}, {"B", "2"}}},
        // the first empty line ends the text
        {"A: 1\r\n\r\nB: 2", {{"A", "1"}}},
        {"\r\nA: 1", {}},
        // LF and CR alone end lines too
        {"A: 1\nB: 2\rC: 3", {{"A", "1"}, {"B", "2"}, {"C", "3"}}},
        // the name is the text before the colon as it stands
        {"A : 1", {{"A ", "1"}}},
        // a name that comes again replaces the value in its first place
        {"A: 1\r\nB: 2\r\na: 3", {{"A", "3"}, {"B", "2"}}},
        // a continuation extends the first entry of the name its header line had; blank ones add nothing
        {"A: 1\r\nB: 2\r\na: 3\r\n more\r\n \t\r\nC:\r\n c", {{"A", "3 more"}, {"B", "2"}, {"C", "c"}}},
        // a skipped line does not end the header that continuation lines extend
        {"A: 1\r\ngarbage\r\n: x\r\n more", {{"A", "1 more"}}},
        // a continuation with no header before it has nothing to continue
        {" lost\r\nA: 1", {{"A", "1"}}},
        {"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        THttpHeaders headers;
        headers.SetValue(QStringLiteral("Old"), QStringLiteral("cleared first"));
        headers.SetRawWideHeaders(QString::fromUtf8(c.Text));
        EXPECT_EQ(Entries(headers), c.Expected);
    }
}

TEST(HttpHeaders, RawTextRoundTrips)
{
    THttpHeaders a;
    a.SetRawWideHeaders(QStringLiteral("Referer: r\r\nCookie: a=1; b=2\r\nX-Token: t"));
    THttpHeaders b;
    b.SetRawWideHeaders(a.RawWideHeaders());
    EXPECT_EQ(Entries(b), Entries(a));
}

TEST(HttpHeaders, NamesMatchWithoutRegardToCase)
{
    THttpHeaders headers;
    headers.SetValue(QStringLiteral("Content-Type"), QStringLiteral("text/html"));
    headers.SetValue(QStringLiteral("content-type"), QStringLiteral("text/plain"));
    headers.SetValue(QString(), QStringLiteral("ignored"));
    EXPECT_EQ(headers.AllHeaders().size(), 1);
    EXPECT_EQ(headers.Get(QStringLiteral("CONTENT-TYPE")), QStringLiteral("text/plain"));
    EXPECT_EQ(headers.Get(QStringLiteral("Location")), QString());

    // An answer's collection keeps repeated names; Get gives the first, Remove takes them all.
    headers.Add(QStringLiteral("Set-Cookie"), QStringLiteral("a=1"));
    headers.Add(QStringLiteral("set-cookie"), QStringLiteral("b=2"));
    EXPECT_EQ(headers.Get(QStringLiteral("Set-Cookie")), QStringLiteral("a=1"));
    headers.Remove(QStringLiteral("SET-COOKIE"));
    EXPECT_EQ(Entries(headers), (HeaderPairs{{"Content-Type", "text/plain"}}));
}
