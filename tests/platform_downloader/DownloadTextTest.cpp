// The downloader's progress texts and the names under which files are stored.
#include "platform/downloader/DownloadText.h"
#include "platform/downloader/TDownloadNames.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(DownloadText, PercentHasOneDecimalCutNotRounded)
{
    const struct {
        qint64 Received, Total;
        const char *Expected;
    } Cases[] = {
        {0, 1000, "0.0 %"},
        {123, 1000, "12.3 %"},
        {9999, 10000, "99.9 %"}, // 99.99: never 100 before the end
        {1000, 1000, "100.0 %"},
        {5, 0, ""},              // size not given
        {5, -1, ""},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(DownloadPercentText(C.Received, C.Total), QString::fromUtf8(C.Expected))
            << C.Received << "/" << C.Total;
}

TEST(DownloadText, SpeedIsTheAverageInKilobytesPerSecond)
{
    EXPECT_EQ(DownloadSpeedText(1024 * 1000, 1000), QStringLiteral("1000.0 kb/sec"));
    EXPECT_EQ(DownloadSpeedText(1536, 2000), QStringLiteral("0.7 kb/sec"));
    EXPECT_EQ(DownloadSpeedText(0, 500), QStringLiteral("0.0 kb/sec"));
    // No time has passed yet: counted as a millisecond, not a division by zero.
    EXPECT_EQ(DownloadSpeedText(1024, 0), QStringLiteral("1000.0 kb/sec"));
}

TEST(DownloadText, RemainingTimeIsHoursMinutesSeconds)
{
    // A quarter in 10 s: 30 s to go.
    EXPECT_EQ(DownloadRemainingText(250, 1000, 10000), QStringLiteral("00:00:30"));
    // 1 byte a second with 3725 bytes to go.
    EXPECT_EQ(DownloadRemainingText(1, 3726, 1000), QStringLiteral("01:02:05"));
    EXPECT_EQ(DownloadRemainingText(1000, 1000, 10), QStringLiteral("00:00:00"));
    EXPECT_EQ(DownloadRemainingText(10, -1, 1000), QString()); // size unknown
    EXPECT_EQ(DownloadRemainingText(0, 1000, 1000), QString()); // no rate yet
    // A huge announced size trickling in: an estimate beyond any integer is shown at its cap.
    EXPECT_EQ(DownloadRemainingText(1, std::numeric_limits<qint64>::max(), 1000000000),
              QStringLiteral("277777777777:46:40"));
    EXPECT_EQ(DownloadClockText(100 * 3600 + 61), QStringLiteral("100:01:01"));
}

TEST(DownloadText, ContainedFileNamesStayInTheFolder)
{
    const struct {
        QString Name, Expected;
    } Cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
        {QStringLiteral("/etc/x"), QStringLiteral("_etc_x")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\b")}, // an ordinary character here
        {QStringLiteral("line\nbreak\t\x7f"), QStringLiteral("line_break__")},
        {QStringLiteral(""), QStringLiteral("_")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral(".typed"), QStringLiteral(".typed")}, // a name the user typed stays
    };
    for (const auto &C : Cases)
        EXPECT_EQ(ContainedFileName(C.Name), C.Expected) << C.Name.toStdString();
}

namespace {

QString Repeat(const char *Text, int Count)
{
    return QString::fromUtf8(Text).repeated(Count);
}

} // namespace

TEST(DownloadText, SafeFileNamesAreVisiblePlainAndShortEnough)
{
    // "中" takes three bytes of UTF-8: the 256-byte name must be cut inside it, before ".txt".
    const QString Zhong = QStringLiteral("中");
    const struct {
        const char *What;
        QString Name, Expected;
    } Cases[] = {
        {"plain", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {"Chinese, #, ?", QStringLiteral("文件 #1?.txt"), QStringLiteral("文件 #1?.txt")},
        {"path", QStringLiteral("../../x"), QStringLiteral("___.._x")},
        {"absolute path", QStringLiteral("/etc/x"), QStringLiteral("_etc_x")},
        {"hidden file", QStringLiteral(".bashrc"), QStringLiteral("_bashrc")},
        {"two leading dots", QStringLiteral("..profile"), QStringLiteral("__profile")},
        {"trailing dots and blanks", QStringLiteral("name. . ."), QStringLiteral("name")},
        {"trailing blanks", QStringLiteral("report.pdf \u3000"), QStringLiteral("report.pdf")},
        {"right-to-left override", QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoice_fdp.exe")},
        {"zero-width space", QStringLiteral("zero\u200Bwidth.txt"), QStringLiteral("zero_width.txt")},
        {"format character beyond the BMP", QString::fromUtf8("tag\xF3\xA0\x81\x81.txt"), QStringLiteral("tag_.txt")},
        {"emoji stays", QString::fromUtf8("\xF0\x9F\x98\x80.png"), QString::fromUtf8("\xF0\x9F\x98\x80.png")},
        {"C1 control", QStringLiteral("next\u0085line.txt"), QStringLiteral("next_line.txt")},
        {"C0 controls and DEL", QStringLiteral("line\nbreak\t\x7f"), QStringLiteral("line_break__")},
        {"unpaired surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a_b")},
        {"empty", QString(), QStringLiteral("_")},
        {"dot", QStringLiteral("."), QStringLiteral("_")},
        {"dot dot", QStringLiteral(".."), QStringLiteral("_")},
        {"blank", QStringLiteral(" "), QStringLiteral("_")},
        {"254 bytes", Repeat("x", 247) + Zhong + QStringLiteral(".txt"), Repeat("x", 247) + Zhong + QStringLiteral(".txt")},
        {"255 bytes", Repeat("x", 248) + Zhong + QStringLiteral(".txt"), Repeat("x", 248) + Zhong + QStringLiteral(".txt")},
        {"256 bytes", Repeat("x", 249) + Zhong + QStringLiteral(".txt"), Repeat("x", 249) + QStringLiteral(".txt")},
        {"90 Chinese characters", Repeat("文", 90) + QStringLiteral(".pdf"), Repeat("文", 83) + QStringLiteral(".pdf")},
        {"long without extension", Repeat("x", 253) + Zhong, Repeat("x", 253)},
        {"cut before a blank", Repeat("x", 254) + QStringLiteral(" y") + Repeat("y", 9), Repeat("x", 254)},
        {"an extension too long to keep", QStringLiteral("a.") + Repeat("e", 300), QStringLiteral("a.") + Repeat("e", 253)},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Safe = SafeDownloadFileName(C.Name);
        EXPECT_EQ(Safe, C.Expected);
        EXPECT_LE(Safe.toUtf8().size(), MaxFileNameBytes);
        // The run proposes cleaned names to the dialog, whose answer may be cleaned again.
        EXPECT_EQ(SafeDownloadFileName(Safe), Safe);
    }
}

TEST(DownloadText, NumberedNamesKeepTheExtensionAndTheLimit)
{
    const struct {
        QString Name;
        int Number;
        QString Expected;
    } Cases[] = {
        {QStringLiteral("report.pdf"), 2, QStringLiteral("report (2).pdf")},
        {QStringLiteral("README"), 3, QStringLiteral("README (3)")},
        {QStringLiteral("archive.tar.gz"), 12, QStringLiteral("archive.tar (12).gz")},
        {Repeat("x", 248) + QStringLiteral("中.txt"), 2, Repeat("x", 247) + QStringLiteral(" (2).txt")},
    };
    for (const auto &C : Cases) {
        EXPECT_EQ(NumberedDownloadFileName(C.Name, C.Number), C.Expected) << C.Name.toStdString();
        EXPECT_LE(NumberedDownloadFileName(C.Name, C.Number).toUtf8().size(), MaxFileNameBytes);
    }
}

TEST(DownloadText, NamesOfOneRunNeverMeet)
{
    // The same name from two groups, a case-only difference, and the two Unicode forms of "é".
    const QString Precomposed = QStringLiteral("\u00E9t\u00E9.txt");
    const QString Decomposed = QStringLiteral("e\u0301te\u0301.txt");
    const struct {
        QString Name, Expected;
        bool Stored;
    } Steps[] = {
        {QStringLiteral("a.txt"), QStringLiteral("a.txt"), true},
        {QStringLiteral("a.txt"), QStringLiteral("a (2).txt"), false}, // not stored: free again
        {QStringLiteral("a.txt"), QStringLiteral("a (2).txt"), true},
        {QStringLiteral("A.TXT"), QStringLiteral("A (3).TXT"), true},
        {QStringLiteral("a (2).txt"), QStringLiteral("a (2) (2).txt"), true},
        {Precomposed, Precomposed, true},
        {Decomposed, QStringLiteral("e\u0301te\u0301 (2).txt"), true},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden"), true},
        {QStringLiteral("_hidden"), QStringLiteral("_hidden (2)"), true},
    };
    TDownloadNames Names;
    for (const auto &Step : Steps) {
        const QString Name = Names.Propose(Step.Name);
        EXPECT_EQ(Name, Step.Expected) << Step.Name.toStdString();
        if (Step.Stored)
            Names.Keep(Name);
    }
}
