// The characters that hide or reorder text, and text with them made visible.
#include "platform/core/HiddenText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(HiddenText, DirectionControlsAndInvisibleBreaksAreNamedJoinersAreNot)
{
    const struct {
        char32_t Code;
        bool Hides;
    } Cases[] = {
        {0x202E, true},  {0x202A, true},  {0x2066, true},  {0x2069, true},  {0x200E, true},
        {0x200F, true},  {0x061C, true},  {0x200B, true},  {0xFEFF, true},  {0x00AD, true},
        {0x2060, true},  {0x2028, true},  {0x2029, true},  {0x206F, true},  {0xE0001, true},
        {0x200D, false}, {0x200C, false}, {0xFE0F, false}, {0xE0067, false}, {0xE007F, false},
        {0x2065, false}, {0x0020, false}, {0x00A0, false}, {0x4E2D, false}, {0x1F600, false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(HidesOrReordersText(C.Code), C.Hides) << std::hex << quint32(C.Code);
}

TEST(HiddenText, ShownTextReadsAsWhatItIsMadeOf)
{
    const QChar Mark(0x25AF);
    const struct {
        const char *What;
        QString Text, Expected;
    } Cases[] = {
        {"override", QStringLiteral("abc\u202Etxt.exe"), QStringLiteral("abc\u25AFtxt.exe")},
        {"controls, DEL and C1", QStringLiteral("a\tb\u007Fc\u0080d\u009F"), QStringLiteral("a\u25AFb\u25AFc\u25AFd\u25AF")},
        {"unpaired surrogates", QStringLiteral("a") + QChar(0xDC00) + QChar(0xD800), QStringLiteral("a\u25AF\u25AF")},
        {"a hidden character beyond the BMP is a mark a unit", QString::fromUtf8("x\xF3\xA0\x80\x81y"), QStringLiteral("x\u25AF\u25AFy")},
        {"emoji sequence kept", QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9 \xF0\x9F\x98\x80"),
         QString::fromUtf8("\xF0\x9F\x91\xA8\u200D\xF0\x9F\x91\xA9 \xF0\x9F\x98\x80")},
        {"pair after a replaced character", QString::fromUtf8("\u200B\xF0\x9F\x98\x80"), QString::fromUtf8("\u25AF\xF0\x9F\x98\x80")},
        {"empty", QString(), QString()},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(WithHiddenTextShown(C.Text, Mark), C.Expected) << C.What;
}

// Texts are looked at eight units at a time, then unit by unit: a hidden character, a control or
// a character just outside the plainly shown ranges is found wherever it stands, in the first
// eight, at a block's edge or in the tail, and the same in place as in a copy.
TEST(HiddenText, EveryPlaceInALongTextIsLookedAt)
{
    const QString Plain = QStringLiteral("abc项目资料_final文件.zip"); // 20 units, ASCII and CJK
    const struct {
        char16_t Unit;
        bool Hidden;
    } Probes[] = {
        {0x200B, true}, {0x001F, true}, {0x007F, true}, {0xD800, true}, {0x202E, true},
        {0x0020, false}, {0x007E, false}, {0x2070, false}, {0xD7FF, false}, {0x00E9, false},
    };
    for (const auto &P : Probes) {
        for (qsizetype At = 0; At < Plain.size(); ++At) {
            QString Text = Plain;
            Text[At] = QChar(P.Unit);
            QString Expected = Text;
            if (P.Hidden)
                Expected[At] = QLatin1Char('_');
            EXPECT_EQ(WithHiddenTextShown(Text, QLatin1Char('_')), Expected) << std::hex << quint32(P.Unit) << " at " << At;
            QString InPlace = QStringLiteral("before ") + Text;
            ShowHiddenTextIn(InPlace, 7, QLatin1Char('_'));
            EXPECT_EQ(InPlace, QStringLiteral("before ") + Expected) << std::hex << quint32(P.Unit) << " at " << At;
        }
    }
}
