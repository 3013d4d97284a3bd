#include "app/uListingReport.h"

#include <gtest/gtest.h>

namespace {

struct TCutCase
{
    const char *What;
    QString Text;
    QString Expected;
};

QString Repeat(char C, int Count)
{
    return QString(Count, QLatin1Char(C));
}

const QString Ellipsis(QChar(0x2026));
const QString Family = QStringLiteral("👨‍👩‍👧"); // 8 code units: three pairs joined by two ZWJs
const QString Flag = QStringLiteral("🇨🇳");        // 4 code units: two regional indicators

} // namespace

// The cut falls at or before code unit 59 and only where one character as the reader sees it
// ends; the cases put such a character across that place.
TEST(ShortForMessage, CutsBetweenWholeCharacters)
{
    const TCutCase Cases[] = {
        {"60 units are quoted whole", Repeat('a', 60), Repeat('a', 60)},
        {"61 units are cut to 59", Repeat('a', 61), Repeat('a', 59) + Ellipsis},
        {"an emoji across the cut goes whole", Repeat('a', 58) + QStringLiteral("😀bbb"), Repeat('a', 58) + Ellipsis},
        {"an emoji before the cut stays whole", Repeat('a', 57) + QStringLiteral("😀bbb"),
         Repeat('a', 57) + QStringLiteral("😀") + Ellipsis},
        // Code unit 59 falls after the first ZWJ: a cut between code points would keep "👨‍".
        {"a joined emoji sequence across the cut", Repeat('a', 56) + Family + QStringLiteral("bbb"),
         Repeat('a', 56) + Ellipsis},
        {"an accent goes with its letter", Repeat('a', 58) + QStringLiteral("e\u0301bbb"), Repeat('a', 58) + Ellipsis},
        {"letter and accent before the cut stay", Repeat('a', 57) + QStringLiteral("e\u0301bbb"),
         Repeat('a', 57) + QStringLiteral("e\u0301") + Ellipsis},
        // Code unit 59 falls between the two regional indicators of the flag.
        {"a flag is not split into two letters", Repeat('a', 57) + Flag + QStringLiteral("bbb"),
         Repeat('a', 57) + Ellipsis},
        {"a flag before the cut stays", Repeat('a', 55) + Flag + QStringLiteral("bbb"),
         Repeat('a', 55) + Flag + Ellipsis},
        {"Chinese text", QString(70, QChar(0x6587)), QString(59, QChar(0x6587)) + Ellipsis},
        // A single character longer than the room is cut between code points, not quoted whole.
        {"a letter under 80 accents", QStringLiteral("e") + QString(80, QChar(0x0301)),
         QStringLiteral("e") + QString(58, QChar(0x0301)) + Ellipsis},
    };
    for (const TCutCase &C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(ShortForMessage(C.Text), C.Expected);
    }
}

// A quoted name reads as what it is made of: a direction override would turn it, and the rest of
// the message line, around.
TEST(ShortForMessage, ShowsWhatHidesOrReordersText)
{
    const TCutCase Cases[] = {
        {"override", QStringLiteral("abc\u202Etxt.exe"), QStringLiteral("abc_txt.exe")},
        {"isolate and zero-width space", QStringLiteral("a\u2067b\u200Bc"), QStringLiteral("a_b_c")},
        {"line break", QStringLiteral("first\nsecond"), QStringLiteral("first_second")},
        {"broken surrogate", QStringLiteral("x") + QChar(0xDC00), QStringLiteral("x_")},
        {"joiners of an emoji are kept", Family + QStringLiteral(".jpg"), Family + QStringLiteral(".jpg")},
        {"right-to-left letters are kept", QStringLiteral("\u05D0\u05D1.txt"), QStringLiteral("\u05D0\u05D1.txt")},
    };
    for (const TCutCase &C : Cases) {
        SCOPED_TRACE(C.What);
        EXPECT_EQ(ShortForMessage(C.Text), C.Expected);
    }
}
