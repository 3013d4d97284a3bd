// Turning an answer body into text: the text between markers, the charset of a Content-Type value
// or a page, and the decoding rule that prefers the header over the page.
#include "web/uNuvioHTTP.h"

#include "platform/text/EEncodingError.h"
#include "platform/text/TEncoding.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(GetTextBetween, TakesTheTextAfterTheFirstStartUpToTheNextEnd)
{
    const struct { const char *Text, *Start, *End, *Expected; } cases[] = {
        {"abcSTARTxyzENDq", "START", "END", "xyz"},
        {"x<1>y<2>", "<", ">", "1"},
        {"ab", "a", "b", ""},
        // the end is looked for only after the start marker
        {"END a START b", "START", "END", ""},
        {"a[[b]]", "[[", "[", ""},
        // missing or empty pieces give empty text
        {"abc", "x", "c", ""},
        {"abc", "a", "x", ""},
        {"", "a", "b", ""},
        {"abc", "", "c", ""},
        {"abc", "a", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GetTextBetween(QString::fromUtf8(c.Text), QString::fromUtf8(c.Start), QString::fromUtf8(c.End)),
                  QString::fromUtf8(c.Expected))
            << c.Text << " | " << c.Start << " | " << c.End;
}

TEST(GetCharSet, FindsTheCharsetOfAContentTypeOrAPage)
{
    const struct { const char *Input, *Expected; } cases[] = {
        {"text/html; charset=GB2312", "gb2312"},
        {"text/html;charset=\"UTF-8\"", "utf-8"},
        {"application/json", ""},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">", "utf-8"},
        {"<meta http-equiv='Content-Type' content='text/html; charset=utf-8' />", "utf-8"},
        {"<html><head><META CHARSET=\"GBK\"></head>", "gbk"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>", "utf-8"},
        // the content-type meta tag wins even when it names no charset
        {"<meta http-equiv=\"Content-Type\" content=\"text/html\"><meta charset=\"utf-8\">", ""},
        // a marker whose span runs over a line break gives way to the next marker
        {"<meta http-equiv=\"Content-Type\" content=\"text/html;\n charset=gbk\"><meta charset=\"utf-8\">", "utf-8"},
        // tabs stay in the text but are trimmed from the name's ends
        {"text/html; charset=\tBig5\t; q=1", "big5"},
        // nothing but quotes, blanks and slashes; nothing at all
        {"\" ' / \"", "utf-8"},
        {"", ""},
    };
    TNuvioHTTP http;
    for (const auto &c : cases)
        EXPECT_EQ(http.GetCharSet(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Expected)) << c.Input;
}

TEST(GetCharSet, AMetaTagWithContentFirstFallsBackToTheFirstCharsetOfThePage)
{
    TNuvioHTTP http;
    const QString page = QStringLiteral("<html><meta content=\"text/html; charset=x-odd\" http-equiv=\"Content-Type\">"
                                        "<title>t</title><p>a;b</p>");
    const QString name = http.GetCharSet(page);
    EXPECT_EQ(name, QStringLiteral("x-oddhttp-equiv=content-type><title>t<title><p>a"));
    EXPECT_EQ(http.GetEncoding(name)->CodePage(), TEncoding::AnsiCodePage);
}

TEST(GetEncoding, MapsNamesThroughTheCharsetTable)
{
    TNuvioHTTP http;
    EXPECT_EQ(http.GetEncoding(QStringLiteral("gb2312"))->CodePage(), 936);
    EXPECT_EQ(http.GetEncoding(QStringLiteral("utf-8"))->CodePage(), 65001);
    EXPECT_EQ(http.GetEncoding(QStringLiteral("iso-8859-1"))->CodePage(), 28591);
    EXPECT_EQ(http.GetEncoding(QStringLiteral("no-such-charset"))->CodePage(), 936);
    EXPECT_THROW(http.GetEncoding(QStringLiteral("johab")), EEncodingError);
}

TEST(GetHTMLAsText, TheHeaderCharsetWinsOverThePage)
{
    const QByteArray gbkPage = "<meta charset=\"utf-8\">\xD6\xD0\xCE\xC4";
    const QByteArray utf8Page = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\xE4\xB8\xAD";
    const struct { const char *ContentType; QByteArray Body; QString Text; } cases[] = {
        {"text/html; charset=GB2312", "\xD6\xD0\xCE\xC4", QStringLiteral("中文")},
        {"text/html; charset=gbk", gbkPage, QStringLiteral("<meta charset=\"utf-8\">中文")},
        // no charset in the header: the page's own declaration counts
        {"text/html", utf8Page, QString::fromUtf8(utf8Page)},
        {"", utf8Page, QString::fromUtf8(utf8Page)},
        // neither names one: ANSI
        {"application/json", "{\"a\":\"\xD6\xD0\"}", QStringLiteral("{\"a\":\"中\"}")},
        // a name the table does not know: ANSI
        {"text/html; charset=x-nothing", "\xD6\xD0", QStringLiteral("中")},
        // the byte-order mark stays
        {"text/plain; charset=utf-8", "\xEF\xBB\xBFhi", QStringLiteral("\uFEFFhi")},
        {"text/plain; charset=utf-8", "", QString()},
    };
    TNuvioHTTP http;
    for (const auto &c : cases)
        EXPECT_EQ(http.GetHTMLAsText(c.Body, QString::fromUtf8(c.ContentType)), c.Text) << c.ContentType;
}

TEST(GetHTMLAsText, RaisesForBadUtf8AndForMissingCodePages)
{
    TNuvioHTTP http;
    EXPECT_THROW(http.GetHTMLAsText("ok\xFF", QStringLiteral("text/html; charset=UTF-8")), EEncodingError);
    EXPECT_THROW(http.GetHTMLAsText("<meta charset=utf-8>\xFF", QString()), EEncodingError);
    // A code page the system lacks raises before anything is decoded, even for no bytes.
    EXPECT_THROW(http.GetHTMLAsText({}, QStringLiteral("text/html; charset=johab")), EEncodingError);
}

TEST(GetBasicAuthStr, Base64OfUserColonPasswordIn76CharacterLines)
{
    TNuvioHTTP http;
    EXPECT_EQ(http.GetBasicAuthStr(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              QStringLiteral("QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    EXPECT_EQ(http.GetBasicAuthStr(QStringLiteral("用户"), QStringLiteral("p")),
              QString::fromLatin1(QStringLiteral("用户:p").toUtf8().toBase64()));

    const QString user(60, u'a');
    const QString text = http.GetBasicAuthStr(user, QStringLiteral("secret"));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), (user + QStringLiteral(":secret")).toUtf8());
}
