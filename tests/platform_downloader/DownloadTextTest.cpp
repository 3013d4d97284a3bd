// The downloader's progress texts, its header check and its file-name cleaning.
#include "platform/downloader/DownloadText.h"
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

TEST(DownloadText, SafeFileNamesStayInTheFolder)
{
    const struct {
        QString Name, Expected;
    } Cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../x"), QStringLiteral(".._.._x")},
        {QStringLiteral("/etc/x"), QStringLiteral("_etc_x")},
        {QStringLiteral("a/b"), QStringLiteral("a_b")},
        {QStringLiteral("a\\b"), QStringLiteral("a\\b")}, // an ordinary character here
        {QStringLiteral("line\nbreak\t\x7f"), QStringLiteral("line_break__")},
        {QStringLiteral(""), QStringLiteral("_")},
        {QStringLiteral("."), QStringLiteral("_")},
        {QStringLiteral(".."), QStringLiteral("__")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral("/"), QStringLiteral("_")},
        {QStringLiteral("文件 #1?.txt"), QStringLiteral("文件 #1?.txt")},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(SafeDownloadFileName(C.Name), C.Expected) << C.Name.toStdString();
}
