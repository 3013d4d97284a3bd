// The downloader's progress texts and the names under which files are stored.
#include "platform/downloader/DownloadText.h"
#include "platform/downloader/TDownloadNames.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

// The fraction is cut to one decimal: 9999 of 10000 is 99.99, shown as 99.9. A total of zero or
// below gives an empty text.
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
    // 1536 bytes is 1.5 kb. Over 2 s that is 0.75 kb/sec, cut to 0.7.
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
    // Nothing is left to receive, so zero time remains.
    EXPECT_EQ(DownloadRemainingText(1000, 1000, 10), QStringLiteral("00:00:00"));
    EXPECT_EQ(DownloadRemainingText(10, -1, 1000), QString()); // size unknown
    // With nothing received there is no rate to divide by, and the text stays empty.
    EXPECT_EQ(DownloadRemainingText(0, 1000, 1000), QString()); // no rate yet
    // A huge announced size trickling in: an estimate beyond any integer is shown at its cap.
    EXPECT_EQ(DownloadRemainingText(1, std::numeric_limits<qint64>::max(), 1000000000),
              QStringLiteral("277777777777:46:40"));
    // Hours do not wrap at 24 or 99: 360061 s is 100 h, 1 min, 1 s.
    EXPECT_EQ(DownloadClockText(100 * 3600 + 61), QStringLiteral("100:01:01"));
}

// ContainedFileName replaces slashes and control characters with '_' and keeps leading dots. An
// empty name or "." becomes "_", and ".." becomes "__".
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

// Builds long names from characters of a known UTF-8 length for the byte-limit cases.
QString Repeat(const char *Text, int Count)
{
    return QString::fromUtf8(Text).repeated(Count);
}

} // namespace

// SafeDownloadFileName also turns leading dots into '_', trims trailing dots and blanks, replaces
// invisible and reordering characters, and cuts whole characters until the name fits
// MaxFileNameBytes. The cases show 255 bytes kept and 256 cut, where possible before the
// extension: 90 characters of 3 bytes plus ".pdf" is 274 bytes, and 83 of them plus ".pdf" makes
// 253, while 84 would make 256.
TEST(DownloadText, SafeFileNamesAreVisiblePlainAndShortEnough)
{
    // "中" takes three bytes of UTF-8: the 256-byte name must be cut inside it, before ".txt".
    const QString Zhong = QStringLiteral("中");
    const QString Family = QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9\u200D\xF0\x9F\x91\xA7"); // 18 bytes
    // The flag of England: a black flag and the tags "gbeng", ended by the cancel tag.
    const QString England = QString::fromUtf8("\xF0\x9F\x8F\xB4\xF3\xA0\x81\xA7\xF3\xA0\x81\xA2\xF3\xA0\x81\xA5"
                                              "\xF3\xA0\x81\xAE\xF3\xA0\x81\xA7\xF3\xA0\x81\xBF");
    // "../../x" first becomes ".._.._x", and its leading ".." then becomes "__". ".." trims to
    // empty and so becomes a single "_". A cut that ends on a blank drops the blank too. A single
    // letter with 300 two-byte marks is cut inside its marks, to 1 + 254 bytes.
    const struct {
        const char *What;
        QString Name, Expected;
    } Cases[] = {
        {"plain", QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {"Chinese, #, ?", QStringLiteral("文件 #1?.txt"), QStringLiteral("文件 #1?.txt")},
        {"blanks inside", QStringLiteral("my  report.pdf"), QStringLiteral("my  report.pdf")},
        {"leading blank", QStringLiteral(" report.pdf"), QStringLiteral(" report.pdf")},
        {"no-break space inside", QStringLiteral("a\u00A0b.txt"), QStringLiteral("a\u00A0b.txt")},
        {"path", QStringLiteral("../../x"), QStringLiteral("___.._x")},
        {"absolute path", QStringLiteral("/etc/x"), QStringLiteral("_etc_x")},
        {"hidden file", QStringLiteral(".bashrc"), QStringLiteral("_bashrc")},
        {"two leading dots", QStringLiteral("..profile"), QStringLiteral("__profile")},
        {"trailing dots and blanks", QStringLiteral("name. . ."), QStringLiteral("name")},
        {"trailing blanks", QStringLiteral("report.pdf \u3000"), QStringLiteral("report.pdf")},
        {"right-to-left override", QStringLiteral("invoice\u202Efdp.exe"), QStringLiteral("invoice_fdp.exe")},
        {"zero-width space", QStringLiteral("zero\u200Bwidth.txt"), QStringLiteral("zero_width.txt")},
        {"language tag beyond the BMP", QString::fromUtf8("tag\xF3\xA0\x80\x81.txt"), QStringLiteral("tag_.txt")},
        {"paragraph separator", QStringLiteral("a\u2029b.txt"), QStringLiteral("a_b.txt")},
        {"emoji", QString::fromUtf8("\xF0\x9F\x98\x80.png"), QString::fromUtf8("\xF0\x9F\x98\x80.png")},
        {"zero-width joiner sequence", Family + QStringLiteral(".jpg"), Family + QStringLiteral(".jpg")},
        {"emoji tags", England + QStringLiteral(".png"), England + QStringLiteral(".png")},
        {"variation selector", QStringLiteral("\u2764\uFE0F.txt"), QStringLiteral("\u2764\uFE0F.txt")},
        {"zero-width non-joiner (Persian)", QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0645.txt"),
         QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0645.txt")},
        {"C0 controls and DEL", QStringLiteral("line\nbreak\t\x7f"), QStringLiteral("line_break__")},
        {"DEL inside", QStringLiteral("a\u007Fb.txt"), QStringLiteral("a_b.txt")},
        {"first C1 control", QStringLiteral("a\u0080b.txt"), QStringLiteral("a_b.txt")},
        {"NEL", QStringLiteral("next\u0085line.txt"), QStringLiteral("next_line.txt")},
        {"last C1 control", QStringLiteral("a\u009Fb.txt"), QStringLiteral("a_b.txt")},
        {"unpaired surrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), QStringLiteral("a_b")},
        {"lone low surrogate", QStringLiteral("a") + QChar(0xDC00), QStringLiteral("a_")},
        {"empty", QString(), QStringLiteral("_")},
        {"dot", QStringLiteral("."), QStringLiteral("_")},
        {"dot dot", QStringLiteral(".."), QStringLiteral("_")},
        {"blank", QStringLiteral(" "), QStringLiteral("_")},
        // The byte limit, met exactly and passed by one, with characters of 2, 3 and 4 bytes.
        {"254 bytes", Repeat("x", 247) + Zhong + QStringLiteral(".txt"), Repeat("x", 247) + Zhong + QStringLiteral(".txt")},
        {"255 bytes, 2-byte characters", QStringLiteral("x") + Repeat("é", 125) + QStringLiteral(".txt"),
         QStringLiteral("x") + Repeat("é", 125) + QStringLiteral(".txt")},
        {"256 bytes, 2-byte characters", QStringLiteral("xx") + Repeat("é", 125) + QStringLiteral(".txt"),
         QStringLiteral("xx") + Repeat("é", 124) + QStringLiteral(".txt")},
        {"255 bytes, 3-byte characters", Repeat("x", 248) + Zhong + QStringLiteral(".txt"), Repeat("x", 248) + Zhong + QStringLiteral(".txt")},
        {"256 bytes, 3-byte characters", Repeat("x", 249) + Zhong + QStringLiteral(".txt"), Repeat("x", 249) + QStringLiteral(".txt")},
        {"255 bytes, 4-byte characters", QStringLiteral("xxx") + Repeat("😀", 62) + QStringLiteral(".txt"),
         QStringLiteral("xxx") + Repeat("😀", 62) + QStringLiteral(".txt")},
        {"256 bytes, 4-byte characters", QStringLiteral("xxxx") + Repeat("😀", 62) + QStringLiteral(".txt"),
         QStringLiteral("xxxx") + Repeat("😀", 61) + QStringLiteral(".txt")},
        {"255 bytes without extension", Repeat("中", 85), Repeat("中", 85)},
        {"90 Chinese characters", Repeat("文", 90) + QStringLiteral(".pdf"), Repeat("文", 83) + QStringLiteral(".pdf")},
        {"long without extension", Repeat("x", 253) + Zhong, Repeat("x", 253)},
        {"cut before a blank", Repeat("x", 254) + QStringLiteral(" y") + Repeat("y", 9), Repeat("x", 254)},
        {"an extension too long to keep", QStringLiteral("a.") + Repeat("e", 300), QStringLiteral("a.") + Repeat("e", 253)},
        // The cut never leaves half of what the reader sees as one character.
        {"cut before an emoji sequence", Repeat("x", 240) + Family + QStringLiteral(".jpg"), Repeat("x", 240) + QStringLiteral(".jpg")},
        {"cut before a letter with its accent", Repeat("x", 249) + QStringLiteral("e\u0301.txt"), Repeat("x", 249) + QStringLiteral(".txt")},
        {"one letter with more marks than fit", QStringLiteral("a") + Repeat("\u0301", 300), QStringLiteral("a") + Repeat("\u0301", 127)},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        const QString Safe = SafeDownloadFileName(C.Name);
        EXPECT_EQ(Safe, C.Expected);
        // Whatever the input, the result stays within the limit.
        EXPECT_LE(Safe.toUtf8().size(), MaxFileNameBytes);
        // The run proposes cleaned names to the dialog, whose answer may be cleaned again.
        EXPECT_EQ(SafeDownloadFileName(Safe), Safe);
    }
}

TEST(DownloadText, EveryCharacterThatHidesOrReordersTextIsReplaced)
{
    const char32_t Codes[] = {0x00AD, 0x061C, 0x180E, 0x200B, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A, 0x202B,
                              0x202C, 0x202D, 0x202E, 0x2060, 0x2064, 0x2066, 0x2067, 0x2068, 0x2069, 0x206A,
                              0x206F, 0xFEFF, 0xFFF9, 0xFFFB, 0xE0001};
    for (const char32_t Code : Codes) {
        // Each code is placed between "ab" and "c.txt", so exactly one '_' is expected in its
        // place.
        const QString Name = QStringLiteral("ab") + QStringView(QChar::fromUcs4(Code)).toString() + QStringLiteral("c.txt");
        EXPECT_EQ(SafeDownloadFileName(Name), QStringLiteral("ab_c.txt")) << std::hex << quint32(Code);
    }
}

// The number goes before the last extension only. When the result would pass the limit, the stem
// is cut: 248 x's plus "中.txt" is 255 bytes, and adding " (2)" forces the stem down to 247 x's for
// 247 + 4 + 4 = 255.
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
        // The numbered name must also stay within MaxFileNameBytes.
        EXPECT_LE(NumberedDownloadFileName(C.Name, C.Number).toUtf8().size(), MaxFileNameBytes);
    }
}

// Keys fold case fully, so ß matches "ss", and normalise to composed form, so names that differ
// only in case or composition get equal keys. Accents still count: é and e stay apart.
TEST(DownloadText, NameKeysMeetAsOnACaseFoldingDisk)
{
    const struct {
        QString A, B;
        bool Same;
    } Cases[] = {
        {QStringLiteral("Report.PDF"), QStringLiteral("report.pdf"), true},
        {QStringLiteral("\u01F0.txt"), QStringLiteral("J\u030C.TXT"), true},         // full folding, then composed
        {QStringLiteral("Stra\u00DFe.txt"), QStringLiteral("STRASSE.TXT"), true},      // ß is "ss"
        {QStringLiteral("\uFB01le"), QStringLiteral("FILE"), true},                   // the ligature ﬁ
        {QStringLiteral("\u00E9t\u00E9"), QStringLiteral("E\u0301TE\u0301"), true},  // composed or not
        {QStringLiteral("\u212A.txt"), QStringLiteral("k.txt"), true},                // Kelvin sign
        {QStringLiteral("\u03A3\u03C2"), QStringLiteral("\u03C3\u03C3"), true},      // final sigma
        {QStringLiteral("a.txt"), QStringLiteral("b.txt"), false},
        {QStringLiteral("\u00E9.txt"), QStringLiteral("e.txt"), false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(DownloadNameKey(C.A) == DownloadNameKey(C.B), C.Same) << C.A.toStdString() << " / " << C.B.toStdString();
    // A key is a fixed point: keys of keys meet the keys.
    for (const auto &C : Cases)
        EXPECT_EQ(DownloadNameKey(DownloadNameKey(C.A)), DownloadNameKey(C.A)) << C.A.toStdString();
}

TEST(DownloadText, NumberedNamesPassOverWhatTheFolderHeld)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // The folder already holds (2) and a case-variant (4) of "abc", and (2) of "lone".
    for (const char *Name : {"abc (2).txt", "ABC (4).TXT", "lone (2)"}) {
        QFile File(Dir.filePath(QString::fromUtf8(Name)));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    // A folder named "sub (2).txt" blocks that number just as a file does.
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("sub (2).txt"))); // a folder takes a name too

    const struct {
        QString Name, Expected;
    } Steps[] = {
        {QStringLiteral("abc.txt"), QStringLiteral("abc.txt")},
        {QStringLiteral("abc.txt"), QStringLiteral("abc (3).txt")},     // (2) is the user's
        {QStringLiteral("Abc.txt"), QStringLiteral("Abc (5).txt")},     // (4) too, in another case
        {QStringLiteral("abc (2).txt"), QStringLiteral("abc (2).txt")}, // its own name: replaced, as warned
        {QStringLiteral("sub.txt"), QStringLiteral("sub.txt")},
        {QStringLiteral("sub.txt"), QStringLiteral("sub (3).txt")},
        {QStringLiteral("lone"), QStringLiteral("lone")},
        {QStringLiteral("lone"), QStringLiteral("lone (3)")},
    };
    TDownloadNames Names(Dir.path());
    for (const auto &Step : Steps) {
        // An existing file blocks only the numbered names. A name asked for directly is returned
        // as given, as the "abc (2).txt" step shows, and replacing it is left to the user's
        // warning.
        const QString Name = Names.Propose(Step.Name);
        EXPECT_EQ(Name, Step.Expected) << Step.Name.toStdString();
        // Keep reserves the proposal, so the next request for the same key moves on to the next
        // free number.
        Names.Keep(Name);
    }
    // A file the user put there during the run is passed over as well.
    {
        QFile File(Dir.filePath(QStringLiteral("abc (6).txt")));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    }
    // The proposal sees the file added after the names were created: (2), (4) and (6) are on disk,
    // and (3) and (5) are kept, so (7) is next.
    EXPECT_EQ(Names.Propose(QStringLiteral("abc.txt")), QStringLiteral("abc (7).txt"));

    // A folder that does not exist yet holds nothing.
    TDownloadNames Fresh(Dir.filePath(QStringLiteral("new")));
    // A folder path that does not exist blocks nothing, so only kept names are passed over.
    Fresh.Keep(Fresh.Propose(QStringLiteral("abc.txt")));
    EXPECT_EQ(Fresh.Propose(QStringLiteral("abc.txt")), QStringLiteral("abc (2).txt"));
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
        {QStringLiteral("\u01F0.txt"), QStringLiteral("\u01F0.txt"), true},
        {QStringLiteral("J\u030C.txt"), QStringLiteral("J\u030C (2).txt"), true},
        {QStringLiteral(".hidden"), QStringLiteral("_hidden"), true},
        {QStringLiteral("_hidden"), QStringLiteral("_hidden (2)"), true},
    };
    // With no folder given, only names kept during this run block one another.
    TDownloadNames Names;
    for (const auto &Step : Steps) {
        const QString Name = Names.Propose(Step.Name);
        EXPECT_EQ(Name, Step.Expected) << Step.Name.toStdString();
        // A proposal that is not kept reserves nothing, which is why "a (2).txt" is offered twice.
        // A numbered name asked for again gets a second number, as in "a (2) (2).txt".
        if (Step.Stored)
            Names.Keep(Name);
    }
}
