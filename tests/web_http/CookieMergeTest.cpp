// Merging the Set-Cookie headers of an answer into the cookie string.
#include "web/uNuvioHTTP.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString Merge(const QString &Old, const QStringList &SetCookies, const QString &HeaderName = QStringLiteral("Set-Cookie"))
{
    THttpHeaders headers;
    headers.Add(QStringLiteral("Content-Type"), QStringLiteral("text/html; a=9"));
    for (const QString &value : SetCookies)
        headers.Add(HeaderName, value);
    return TNuvioHTTP().ProcCookies(Old, headers);
}

} // namespace

TEST(ProcCookies, MergesByName)
{
    const struct { const char *Old; QStringList SetCookies; const char *Result; } cases[] = {
        {"a=1; b=2;", {}, "a=1; b=2"},
        {"a=1; b=2;", {"b=3; Path=/"}, "a=1; b=3"},
        // the most common real form: its attributes are dropped
        {"", {"sid=1; Path=/; HttpOnly"}, "sid=1"},
        {"a=1; b=2", {"c=5; expires=Thu, 01 Jan 2037 00:00:00 GMT; path=/"}, "a=1; b=2; c=5"},
        {"a=1; b=2", {"b=; expires=Thu, 01 Jan 1970 00:00:00 GMT"}, "a=1"},
        // a date in the past never deletes; only an empty value does
        {"a=1; b=2", {"a=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT"}, "a=deleted; b=2"},
        {"a=1; b=2", {"B=7"}, "a=1; B=7"},
        {"a=1", {"a=1, b=2"}, "a=1; b=2"},
        {"", {"x=1"}, "x=1"},
        {"a=1;;b=2", {}, "a=1; ; b=2"},
        {"a=1; b=2", {"c=x=y"}, "a=1; b=2; c=x=y"},
        {"a=1; b=2", {"b=3, b=4"}, "a=1; b=4"},
        {"=x; a=1", {"foo"}, "a=1"},
        // several headers, in order; a later one sees the earlier ones
        {"a=1", {"b=2", "a=3; HttpOnly", "b="}, "a=3"},
        // line breaks separate entries like ";"
        {"a=1\r\nb=2\nc=3", {"c=4"}, "a=1; b=2; c=4"},
        // an entry without "=" has no name and stays
        {"flag; a=1", {"flag=on"}, "flag; a=1; flag=on"},
        {"", {}, ""},
        // A lone CR is a line break of its own: before a "," or a ";" it leaves an empty part
        // or entry between them instead of the two merging into one break.
        {"=q; a=1", {"=x\r,b=2"}, "a=1; b=2"},
        {"=q\r;a=1", {}, "=q; ; a=1"},
        // Entries sharing a name: a delete takes the first, the next piece finds the one after it;
        // a leading blank and letter case do not make another name; an added entry is found again.
        {"a=1; A=2; b=3", {"a=, a=4"}, "a=4; b=3"},
        {"x=0; a=1", {" A=, c=1, C=2, c="}, "x=0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Old) + " + " + c.SetCookies.join(QStringLiteral(" | ")).toStdString());
        EXPECT_EQ(Merge(QString::fromUtf8(c.Old), c.SetCookies), QString::fromUtf8(c.Result));
    }
}

TEST(ProcCookies, TakesSetCookieHeadersInAnyLetterCaseOnly)
{
    for (const QString &name : {QStringLiteral("set-cookie"), QStringLiteral("SET-COOKIE"), QStringLiteral("Set-cookie")})
        EXPECT_EQ(Merge(QStringLiteral("a=1"), {QStringLiteral("b=2")}, name), QStringLiteral("a=1; b=2"));
    EXPECT_EQ(Merge(QStringLiteral("a=1"), {QStringLiteral("b=2")}, QStringLiteral("Set-Cookie2")), QStringLiteral("a=1"));
}
