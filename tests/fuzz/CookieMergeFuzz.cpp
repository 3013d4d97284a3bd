// The cookie merge of an answer's Set-Cookie headers into the cookie string. Input: the old cookie
// string, then header lines (a Set-Cookie name in some letter case, or another name, and a value).
// Invariants: the merged string holds no line break (it goes out as the next request's Cookie
// header); merging it again with no Set-Cookie header gives it back; and with no Set-Cookie header
// every cookie of the old string is kept, in order, with its value.
#include "tests/fuzz/FuzzCheck.h"

#include "platform/core/TextUtils.h"
#include "web/uNuvioHTTP.h"

#include <QList>
#include <QPair>
#include <QRegularExpression>

namespace {

// The name=value entries of a cookie string, blanks and control characters at their ends not
// counted (the merge may drop those at the ends of the whole string and one leading blank of an
// entry).
QList<QPair<QString, QString>> Cookies(const QString &CookieString)
{
    QList<QPair<QString, QString>> cookies;
    for (const QString &entry : SplitLines(QString(CookieString).replace(u';', u'\n'))) {
        const qsizetype eq = entry.indexOf(u'=');
        if (eq >= 0)
            cookies.append({TrimWhite(entry.left(eq)), TrimWhite(entry.mid(eq + 1))});
    }
    return cookies;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzedDataProvider input(Data, Size);
    const QString old = ConsumeText(input);
    THttpHeaders headers;
    bool anySetCookie = false;
    while (input.remaining_bytes() > 0) {
        static const char *const names[] = {"Set-Cookie", "set-cookie", "SET-COOKIE", "Content-Type"};
        const bool random = input.ConsumeBool();
        const QString name = random ? ConsumeText(input) : QString::fromLatin1(input.PickValueInArray(names));
        headers.Add(name, ConsumeText(input));
        anySetCookie = anySetCookie || name.toUpper() == u"SET-COOKIE";
    }

    const TNuvioHTTP http;
    const QString merged = http.ProcCookies(old, headers);
    FUZZ_CHECK(!merged.contains(u'\r') && !merged.contains(u'\n'), "merged " + Shown(merged));
    if (!anySetCookie) {
        FUZZ_CHECK(Cookies(merged) == Cookies(old), "old " + Shown(old) + " merged " + Shown(merged));
        // (A Set-Cookie part that begins with ";" is taken whole, ";" and all, so only without
        // Set-Cookie is the merged string sure to split into the same entries again.)
        const QString again = http.ProcCookies(merged, THttpHeaders());
        FUZZ_CHECK(again == merged, "merged " + Shown(merged) + " merged again " + Shown(again));
    }
    // The last cookie an answer sets, in the plain form, is in the result with its value.
    const QList<THttpHeaderInfo> &all = headers.AllHeaders();
    static const QRegularExpression plain(QStringLiteral("^([A-Za-z0-9_]+)=([A-Za-z0-9_]+)(;[^,\\r\\n]*)?$"));
    if (!all.isEmpty() && all.last().FName.toUpper() == u"SET-COOKIE") {
        const QRegularExpressionMatch set = plain.match(all.last().FValue);
        if (set.hasMatch())
            FUZZ_CHECK(Cookies(merged).contains(qMakePair(set.captured(1), set.captured(2))),
                       "set " + Shown(all.last().FValue) + " merged " + Shown(merged));
    }
    return 0;
}
