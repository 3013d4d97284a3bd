// The conversions between the cookie list (one cookie a line) and the cookie string. Input: lines
// of a list, or a cookie string.
// Invariants: a list whose lines hold no ";" and no line break goes to a string and back exactly;
// any string goes to a list, a string and a list again with the same list.
#include "tests/fuzz/FuzzCheck.h"

#include "app/uCookieList.h"

namespace {

std::string Shown(const QStringList &Lines)
{
    std::string out = "[";
    for (const QString &line : Lines)
        out += ::Shown(line) + ",";
    return out + "]";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzedDataProvider input(Data, Size);
    if (input.ConsumeBool()) {
        QStringList list;
        while (input.remaining_bytes() > 0) {
            QString line = ConsumeText(input);
            line.remove(u';').remove(u'\r').remove(u'\n');
            list.append(line);
        }
        const QString text = CookieListToString(list);
        FUZZ_CHECK(CookieStringToList(text) == list, Shown(list) + " -> " + ::Shown(text));
    } else {
        const QString text = RemainingText(input);
        const QStringList list = CookieStringToList(text);
        for (const QString &line : list)
            FUZZ_CHECK(!line.contains(u';') && !line.contains(u'\r') && !line.contains(u'\n'), Shown(list));
        const QStringList again = CookieStringToList(CookieListToString(list));
        FUZZ_CHECK(again == list, ::Shown(text) + " -> " + Shown(list) + " -> " + Shown(again));
    }
    return 0;
}
