// Text encodings: which code pages exist, strict UTF-8, replacement elsewhere, byte-order marks
// kept, and the shared encodings used from many threads.
#include "platform/text/CharsetTable.h"
#include "platform/text/EEncodingError.h"
#include "platform/text/TEncoding.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QSet>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Gets a separate encoding object for the code page on each call and decodes with it, so an
// unknown code page raises at GetEncoding before any byte is read.
QString Decode(int CodePage, const QByteArray &Bytes)
{
    return TEncoding::GetEncoding(CodePage)->GetString(Bytes);
}

} // namespace

// GetEncoding hands out a distinct object per call (the two pointers differ), while ANSI() gives
// back one shared object each time; code page 0 resolves to the ANSI code page, so both report
// 936.
TEST(Encoding, GetEncodingGivesAFreshObjectOfThatCodePage)
{
    const auto a = TEncoding::GetEncoding(65001);
    const auto b = TEncoding::GetEncoding(65001);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->CodePage(), 65001);
    // Code page 0 is the ANSI code page, GBK.
    EXPECT_EQ(TEncoding::GetEncoding(0)->CodePage(), 936);
    EXPECT_EQ(TEncoding::ANSI().CodePage(), 936);
    // Comparing addresses pins ANSI() to a single shared instance, which the many-thread test
    // further down depends on.
    EXPECT_EQ(&TEncoding::ANSI(), &TEncoding::ANSI());
}

TEST(Encoding, DecodesTheCodePagesAnswersCarry)
{
    // Each row pairs a code page with bytes and the text they must decode to; the same two
    // characters appear under several code pages, so only the code page decides how the bytes are
    // read.
    const struct { int CodePage; QByteArray Bytes; QString Text; } cases[] = {
        {65001, "\xE4\xB8\xAD\xE6\x96\x87", QStringLiteral("中文")},
        {936, "\xD6\xD0\xCE\xC4", QStringLiteral("中文")},
        {0, "\xD6\xD0\xCE\xC4", QStringLiteral("中文")},
        {54936, "\x81\x30\x81\x30", QString(QChar(0x80))},
        {950, "\xA4\xA4\xA4\xE5", QStringLiteral("中文")},
        {28591, "caf\xE9", QStringLiteral("café")},
        {1252, "\x80 caf\xE9", QStringLiteral("€ café")},
        {20127, "plain", QStringLiteral("plain")},
        {65000, "+ZeVnLIqe-", QStringLiteral("日本語")},
        {12000, QByteArray("A\0\0\0", 4), QStringLiteral("A")},
        // A byte-order mark is a character like any other.
        {65001, "\xEF\xBB\xBF" "A", QStringLiteral("\uFEFFA")},
        {1200, QByteArray("\xFF\xFE" "A\0", 4), QStringLiteral("\uFEFFA")},
        {1201, QByteArray("\xFE\xFF\0A", 4), QStringLiteral("\uFEFFA")},
        {65001, "", QString()},
    };
    // The streamed code page names the failing row, since this loop has no scoped trace.
    for (const auto &c : cases)
        EXPECT_EQ(Decode(c.CodePage, c.Bytes), c.Text) << "code page " << c.CodePage;
}

TEST(Encoding, Utf8IsStrict)
{
    // Each sequence holds at least one byte that UTF-8 does not allow where it stands, among them
    // a stray byte in mid-text and a sequence cut short at the end.
    const QByteArray invalid[] = {
        "\xFF", "abc\xFF" "def", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80",
    };
    for (const QByteArray &bytes : invalid) {
        // The hex form is traced because the raw bytes would not print readably.
        SCOPED_TRACE(bytes.toHex().toStdString());
        // Strict means raising EEncodingError instead of putting in a replacement character as the
        // other code pages do.
        EXPECT_THROW(TEncoding::UTF8().GetString(bytes), EEncodingError);
    }
    // The message must give the zero-based offset of the first bad byte: in "abc\xFF" the letters
    // take offsets 0 to 2, so it names byte 3.
    try {
        TEncoding::UTF8().GetString("abc\xFF");
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(u"byte 3")) << e.Message().toStdString();
    }
}

TEST(Encoding, OtherCodePagesReplaceWhatTheyCannotMap)
{
    // A lone GBK lead byte, a byte beyond ASCII, an odd UTF-16 tail.
    EXPECT_EQ(TEncoding::ANSI().GetString("a\xD6"), QStringLiteral("a\uFFFD"));
    // Anything past 0x7F is outside ASCII, so 0xC3 becomes one U+FFFD and the letters around it
    // stay.
    EXPECT_EQ(TEncoding::ASCII().GetString("x\xC3y"), QStringLiteral("x\uFFFDy"));
    // Code page 1200 reads two bytes per character: "A\0" gives A, and the lone B left over
    // becomes U+FFFD.
    EXPECT_EQ(Decode(1200, QByteArray("A\0B", 3)), QStringLiteral("A\uFFFD"));
}

TEST(Encoding, AsciiBytesReplaceWhatIsNotAscii)
{
    EXPECT_EQ(TEncoding::ASCII().GetBytes(QStringLiteral("name=张三&v=é!")), QByteArray("name=??&v=?!"));
    EXPECT_EQ(TEncoding::ANSI().GetBytes(QStringLiteral("中\u0E01")), QByteArray("\xD6\xD0?"));
    EXPECT_EQ(TEncoding::UTF8().GetBytes(QStringLiteral("中")), QByteArray("\xE4\xB8\xAD"));
}

// The list includes negative and very large numbers; for each, GetEncoding must raise
// EEncodingError rather than return an object.
TEST(Encoding, CodePagesTheSystemLacksRaise)
{
    for (const int page : {1361, 20000, 708, 99999, -1, 70000}) {
        SCOPED_TRACE(page);
        EXPECT_THROW(TEncoding::GetEncoding(page), EEncodingError);
    }
}

// Collects the distinct code pages of the charset table (a set, since rows may share one), then
// counts those that both open and decode a mixed byte string without raising.
TEST(Encoding, EveryCodePageOfTheCharsetTableEitherWorksOrRaises)
{
    QSet<int> pages;
    for (const TCharsetRow &row : CharsetTable())
        pages.insert(row.CodePage);
    int available = 0;
    for (const int page : pages) {
        SCOPED_TRACE(page);
        try {
            const auto encoding = TEncoding::GetEncoding(page);
            // The bytes past ASCII make each code page handle more than plain letters; UTF-8
            // raises on them and lands in the catch.
            encoding->GetString("abc\x80\xFE");
            ++available;
        } catch (const EEncodingError &) {
            // UTF-8 raises for these bytes, a missing code page at GetEncoding; both are ours.
        }
    }
    // The Windows code pages of the web all exist.
    for (const int page : {936, 54936, 950, 932, 949, 1250, 1251, 1252, 28591, 28592, 20127, 1200, 1201, 65000, 65001, 20866, 51932, 50220})
        EXPECT_NO_THROW(TEncoding::GetEncoding(page)) << page;
    // More than 100 working pages guards against lookups failing wholesale, which the catch would
    // otherwise hide.
    EXPECT_GT(available, 100);
}

// Eight threads each run 200 rounds against the shared ANSI and ASCII objects; a wrong result is
// counted atomically, and the count is checked once on the main thread after all joins.
TEST(Encoding, SharedEncodingsServeManyThreadsAtOnce)
{
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                if (TEncoding::ANSI().GetString("\xD6\xD0\xCE\xC4") != QStringLiteral("中文")
                    || TEncoding::ASCII().GetBytes(QStringLiteral("a中")) != "a?")
                    ++wrong;
            }
        });
    // Joining before reading the counter makes every increment visible; a std::thread destroyed
    // while still joinable would also end the process.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}
