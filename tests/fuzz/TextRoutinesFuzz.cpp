// The shared text routines. Input: a byte count, then the text and two markers for GetStrBetween
// and a cookie value for TrimUin.
// Invariants: GetStrBetween gives the text that stands between the first start marker and the next
// end marker after it (or empty); TrimUin takes off exactly the leading run of "o" and "0";
// FormatFileSize cuts the count in its unit to two decimals, below 1024 unless the unit is "PB".
#include "tests/fuzz/FuzzCheck.h"

#include "web/uFunction.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

void CheckBetween(const QString &Text, const QString &Start, const QString &End)
{
    const QString between = GetStrBetween(Text, Start, End);
    const std::string shown = Shown(Text) + " between " + Shown(Start) + " and " + Shown(End) + ": " + Shown(between);
    const qsizetype at = Start.isEmpty() ? -1 : Text.indexOf(Start);
    if (at < 0 || End.isEmpty()) {
        FUZZ_CHECK(between.isEmpty(), shown);
        return;
    }
    const QString after = Text.mid(at + Start.size());
    if (!after.contains(End)) {
        FUZZ_CHECK(between.isEmpty(), shown);
        return;
    }
    // The result is followed by End, and End does not occur earlier.
    FUZZ_CHECK(after.startsWith(between + End), shown);
    FUZZ_CHECK(after.indexOf(End) == between.size(), shown);
}

void CheckTrimUin(const QString &Uin)
{
    const QString trimmed = TrimUin(Uin);
    const std::string shown = Shown(Uin) + " -> " + Shown(trimmed);
    FUZZ_CHECK(Uin.endsWith(trimmed), shown);
    FUZZ_CHECK(!trimmed.startsWith(u'o') && !trimmed.startsWith(u'0'), shown);
    const QString cut = Uin.left(Uin.size() - trimmed.size());
    for (const QChar c : cut)
        FUZZ_CHECK(c == u'o' || c == u'0', shown);
}

void CheckFileSize(qint64 Size)
{
    const QString text = FormatFileSize(Size);
    const std::string shown = std::to_string(Size) + " -> " + Shown(text);
    static const QStringList units = {"B", "KB", "MB", "GB", "TB", "PB"};
    const qsizetype blank = text.lastIndexOf(u' ');
    FUZZ_CHECK(blank > 0, shown);
    const qsizetype unit = units.indexOf(text.mid(blank + 1));
    FUZZ_CHECK(unit >= 0, shown);
    bool ok = false;
    const double shownValue = QLocale::c().toDouble(text.left(blank), &ok);
    FUZZ_CHECK(ok, shown);
    const double exact = double(Size) / std::pow(1024.0, double(unit));
    if (Size < 0) {
        FUZZ_CHECK(unit == 0, shown);
        return;
    }
    FUZZ_CHECK(unit == units.size() - 1 || exact < 1024, shown);
    FUZZ_CHECK(unit == 0 || exact >= 1, shown);
    // Cut, not rounded: never above the exact value and less than a hundredth below it.
    const double slack = 1e-9 * std::max(1.0, exact);
    FUZZ_CHECK(shownValue <= exact + slack && shownValue > exact - 0.01 - slack, shown);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Plain digits and a full stop, so that the size text can be read back.
    QLocale::setDefault(QLocale::c());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzedDataProvider input(Data, Size);
    CheckFileSize(input.ConsumeIntegral<qint64>());
    const QString text = ConsumeText(input);
    const QString start = ConsumeText(input);
    const QString end = ConsumeText(input);
    CheckBetween(text, start, end);
    CheckTrimUin(RemainingText(input));
    return 0;
}
