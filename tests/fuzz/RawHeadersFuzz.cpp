// Reading raw header text into a header collection. Input: the text.
// Invariants: the collection agrees with a plainly written reader of the same rules (for inputs
// small enough for its quadratic time); no name is empty or holds a line break; no value holds a
// line break or has white space at its ends; and the collection's own raw text reads back to the
// same collection.
#include "tests/fuzz/FuzzCheck.h"

#include "platform/core/TextUtils.h"
#include "platform/net/THttpHeaders.h"

#include <QList>
#include <QPair>

namespace {

using Entries = QList<QPair<QString, QString>>;

Entries EntriesOf(const THttpHeaders &Headers)
{
    Entries entries;
    for (const THttpHeaderInfo &h : Headers.AllHeaders())
        entries.append({h.FName, h.FValue});
    return entries;
}

// The rules one line at a time, each line looking its header up from the start.
Entries PlainReader(const QString &Text)
{
    THttpHeaders headers;
    QString lastName;
    for (const QString &line : SplitLines(Text)) {
        if (line.isEmpty())
            break;
        if (line.front() == u' ' || line.front() == u'\t') {
            if (!lastName.isEmpty())
                headers.SetValue(lastName, headers.Get(lastName) + u' ' + TrimWhite(line));
            continue;
        }
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        lastName = line.left(colon);
        headers.SetValue(lastName, line.mid(colon + 1));
    }
    return EntriesOf(headers);
}

std::string Shown(const Entries &List)
{
    std::string out;
    for (const auto &e : List)
        out += ::Shown(e.first) + ": " + ::Shown(e.second) + "\n";
    return out;
}

bool HasBreak(const QString &Text) { return Text.contains(u'\r') || Text.contains(u'\n'); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    THttpHeaders headers;
    headers.SetValue(QStringLiteral("Stale"), QStringLiteral("cleared first"));
    headers.SetRawWideHeaders(text);
    const Entries read = EntriesOf(headers);

    // The plain reader takes quadratic time, so only inputs of fuzzing size meet it; the large
    // regression inputs are there for the reader's own time. (Its collection holds each name once,
    // letter case ignored, so agreeing with it covers that too.)
    if (Size <= 16 * 1024) {
        const Entries plain = PlainReader(text);
        FUZZ_CHECK(read == plain, "read:\n" + Shown(read) + "plain reader:\n" + Shown(plain));
    }
    for (const auto &[name, value] : read) {
        FUZZ_CHECK(!name.isEmpty() && !HasBreak(name), "name " + ::Shown(name));
        FUZZ_CHECK(!HasBreak(value) && TrimWhite(value) == value, "value " + ::Shown(value));
    }
    THttpHeaders again;
    again.SetRawWideHeaders(headers.RawWideHeaders());
    FUZZ_CHECK(EntriesOf(again) == read, "read:\n" + Shown(read) + "read again:\n" + Shown(EntriesOf(again)));
    return 0;
}
