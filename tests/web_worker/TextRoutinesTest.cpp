#include "tests/web_worker/QStringPrinter.h"
#include "platform/json/TJSONArray.h"
#include "web/uFunction.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Each test picks the user's locale; the default is put back afterwards.
class TextRoutines : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(FSaved); }

private:
    QLocale FSaved;
};

} // namespace

TEST_F(TextRoutines, FormatFileSizeCutsToTwoDecimalsWithUnits)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct {
        qint64 Size;
        const char *Text;
    } Cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1025, "1 KB"},
        {1536, "1.5 KB"},
        {10239, "9.99 KB"},
        {1048575, "1023.99 KB"}, // no thousands separator
        {1048576, "1 MB"},
        {1073741824, "1 GB"},
        {2147483647, "1.99 GB"},
        {Q_INT64_C(1099511627776), "1 TB"},
        {Q_INT64_C(1125899906842624), "1 PB"},
        // Past the last unit the count stays in PB.
        {Q_INT64_C(1152921504606846976), "1024 PB"},
        {std::numeric_limits<qint64>::max(), "8192 PB"},
        // Negative counts are never divided.
        {-1, "-1 B"},
        {-5000, "-5000 B"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(FormatFileSize(C.Size), QString::fromLatin1(C.Text)) << C.Size;
}

TEST_F(TextRoutines, FormatFileSizeUsesTheUsersDecimalSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFileSize(1536), QStringLiteral("1,5 KB"));
    EXPECT_EQ(FormatFileSize(1048575), QStringLiteral("1023,99 KB"));
    EXPECT_EQ(FormatFileSize(1024), QStringLiteral("1 KB"));

    // Only the separator is the user's: a locale with digits of its own still gets 0-9.
    const QLocale Arabic(QLocale::Arabic, QLocale::Egypt);
    QLocale::setDefault(Arabic);
    EXPECT_EQ(FormatFileSize(1536), QStringLiteral("1") + Arabic.decimalPoint() + QStringLiteral("5 KB"));
    EXPECT_EQ(FormatFileSize(1048575), QStringLiteral("1023") + Arabic.decimalPoint() + QStringLiteral("99 KB"));
}

TEST_F(TextRoutines, FloatToStrWritesFifteenSignificantDigitsWithTheUsersSeparator)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FloatToStr(0.123456789012345678), QStringLiteral("0.123456789012346"));
    EXPECT_EQ(FloatToStr(0.5), QStringLiteral("0.5"));
    EXPECT_EQ(FloatToStr(0), QStringLiteral("0"));
    EXPECT_EQ(FloatToStr(1234567.25), QStringLiteral("1234567.25"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(0.25), QStringLiteral("0,25"));
    EXPECT_EQ(FloatToStr(1234567.25), QStringLiteral("1234567,25")); // no digit grouping
}

TEST_F(TextRoutines, GetStrBetweenTakesTheTextBetweenTheFirstMarkers)
{
    const struct {
        const char *Text, *Start, *End, *Result;
    } Cases[] = {
        {"name(123)", "(", ")", "123"},
        {"a(b)c(d)", "(", ")", "b"},
        {"ab()", "(", ")", ""},
        {"ab)", "(", ")", ""},   // no start marker
        {"x)y(", "(", ")", ""},  // end marker only before the start marker
        {"a(bc", "(", ")", ""},  // no end marker
        {"<b>bold</b>", "<b>", "</b>", "bold"},
        {"|x|y|", "|", "|", "x"}, // the same marker twice
        {"aXbxc", "x", "c", ""},  // case counts: "X" is not "x"
        {"aXbxc", "X", "x", "b"},
        {"abc", "", "c", ""},
        {"abc", "a", "", ""},
        {"", "(", ")", ""},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(GetStrBetween(QString::fromUtf8(C.Text), QString::fromUtf8(C.Start), QString::fromUtf8(C.End)),
                  QString::fromUtf8(C.Result))
            << C.Text << " between " << C.Start << " and " << C.End;
    }
    EXPECT_EQ(GetStrBetween(QStringLiteral("测试群(10086)"), QStringLiteral("("), QStringLiteral(")")),
              QStringLiteral("10086"));
}

TEST_F(TextRoutines, TrimUinDropsTheLeadingRunOfLowerOAndZero)
{
    const struct {
        const char *Uin, *Result;
    } Cases[] = {
        {"o0123456", "123456"},
        {"o0012300", "12300"},
        {"0o0o42o0", "42o0"},
        {"O0123", "O0123"},
        {"000", ""},
        {"o", ""},
        {"", ""},
        {"123", "123"},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TrimUin(QString::fromLatin1(C.Uin)), QString::fromLatin1(C.Result)) << C.Uin;
}

TEST_F(TextRoutines, ParseJSONObjectFindsTheObjectOfAPage)
{
    const auto Wrapped = ParseJSONObject(QStringLiteral("cb({\"ec\":0,\"data\":{\"n\":1}});"));
    ASSERT_NE(Wrapped, nullptr);
    EXPECT_EQ(Wrapped->Required(QStringLiteral("data")).AsObject().Required(QStringLiteral("n")).Value(),
              QStringLiteral("1"));

    const auto Bare = ParseJSONObject(QStringLiteral("{\"a\":[1,2]}"));
    ASSERT_NE(Bare, nullptr);
    EXPECT_EQ(Bare->Required(QStringLiteral("a")).AsArray().Count(), 2);

    // Non-ASCII text comes through unchanged, whether written as is or escaped.
    const auto Chinese = ParseJSONObject(
        QStringLiteral("<script>var d = {\"groupname\":\"同学会🎉\",\"esc\":\"\\u6d4b\\u8bd5\"};</script>"));
    ASSERT_NE(Chinese, nullptr);
    EXPECT_EQ(Chinese->Required(QStringLiteral("groupname")).Value(), QStringLiteral("同学会🎉"));
    EXPECT_EQ(Chinese->Required(QStringLiteral("esc")).Value(), QStringLiteral("测试"));
}

TEST_F(TextRoutines, ParseJSONObjectGivesNoneWithoutExactlyOneObject)
{
    const char *const Pages[] = {
        "",
        "no braces at all",
        "} before {",
        "{\"a\":1} {\"b\":2}",   // two objects side by side
        "{\"a\":1}, {\"b\":2}",  // text between two objects
        "{\"a\":1}}",            // a stray "}" after the object
        "{\"a\":}",
        "{",
        "{'a':1}",
    };
    for (const char *Page : Pages)
        EXPECT_EQ(ParseJSONObject(QString::fromUtf8(Page)), nullptr) << Page;

    // Only the span from the first "{" to the last "}" counts, whatever surrounds it.
    EXPECT_NE(ParseJSONObject(QStringLiteral("[{\"a\":1}]")), nullptr);
}
