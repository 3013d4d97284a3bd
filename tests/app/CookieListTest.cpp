#include "app/uCookieList.h"

#include <gtest/gtest.h>

namespace {

struct TToStringCase
{
    QStringList Lines;
    QString Expected;
};

struct TToListCase
{
    QString CookieString;
    QStringList Expected;
};

struct TLookupCase
{
    QStringList Lines;
    QString Name;
    QString Expected;
};

QString S(const char *Text)
{
    return QString::fromUtf8(Text);
}

} // namespace

TEST(CookieList, ToCookieString)
{
    const TToStringCase Cases[] = {
        {{}, S("")},
        {{S("uin=o0012345")}, S("uin=o0012345;")},
        {{S("pt2gguin=o1"), S(" uin=o0012345"), S(" g_tk=77")}, S("pt2gguin=o1; uin=o0012345; g_tk=77;")},
        {{S(""), S(" a=1")}, S("; a=1;")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CookieListToString(Case.Lines), Case.Expected) << Case.Expected.toStdString();
}

TEST(CookieList, FromCookieString)
{
    const TToListCase Cases[] = {
        {S(""), {}},
        {S("uin=o0012345"), {S("uin=o0012345")}},
        // The blank after each ";" stays at the front of the next line.
        {S("uin=o0012345; skey=@abc; g_tk=77"), {S("uin=o0012345"), S(" skey=@abc"), S(" g_tk=77")}},
        // A final ";" adds no empty line; one in the middle does.
        {S("a=1; b=2;"), {S("a=1"), S(" b=2")}},
        {S("a=1;;b=2"), {S("a=1"), S(""), S("b=2")}},
        {S(";"), {S("")}},
        // Line breaks already in the string split too, a CR LF pair once.
        {S("a=1\r\nb=2\nc=3\rd=4"), {S("a=1"), S("b=2"), S("c=3"), S("d=4")}},
        {S("a=x=y; b"), {S("a=x=y"), S(" b")}},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CookieStringToList(Case.CookieString), Case.Expected) << Case.CookieString.toStdString();
}

TEST(CookieList, RoundTripKeepsLines)
{
    const QStringList Lines{S("uin=o0012345"), S(" skey=@abc"), S(" g_tk=77"), S(" 名=值")};
    EXPECT_EQ(CookieStringToList(CookieListToString(Lines)), Lines);
}

TEST(CookieList, LookupByName)
{
    const QStringList UinFirst = CookieStringToList(S("uin=o0012345; skey=@abc; g_tk=77"));
    const QStringList UinSecond = CookieStringToList(S("pt2gguin=o0099; uin=o0012345; g_tk=77"));
    const TLookupCase Cases[] = {
        // uin in first place has no leading blank; in any later place it has one.
        {UinFirst, S("uin"), S("o0012345")},
        {UinFirst, S(" uin"), S("")},
        {UinSecond, S(" uin"), S("o0012345")},
        {UinSecond, S("uin"), S("")},
        {UinSecond, S(" g_tk"), S("77")},
        // Names compare without regard to case; the name is the whole text before the first "=".
        {UinSecond, S(" UIN"), S("o0012345")},
        {UinSecond, S("gguin"), S("")},
        // The first matching line wins, the rest of the line after the first "=" is the value.
        {{S("a=1"), S("A=2")}, S("a"), S("1")},
        {{S("k=x=y")}, S("k"), S("x=y")},
        {{S("k=")}, S("k"), S("")},
        // A line without "=" has no name.
        {{S("k"), S("k=2")}, S("k"), S("2")},
        {{}, S("uin"), S("")},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(CookieValue(Case.Lines, Case.Name), Case.Expected)
            << Case.Lines.join(QLatin1Char('|')).toStdString() << " / [" << Case.Name.toStdString() << "]";
}
