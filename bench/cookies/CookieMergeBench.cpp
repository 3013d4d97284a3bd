// The cookie merge against a hostile answer: one Set-Cookie header made of distinct cookies, up to
// past 1 MiB (more than libcurl lets an answer's headers be), merged into a sign-in's cookie
// string. The merge must stay linear; the baseline is the plain work of cutting the same
// value into pieces and joining them, measured in the same run.
#include "platform/net/THttpHeaders.h"
#include "web/uNuvioHTTP.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

static double Milliseconds(const QElapsedTimer &Timer) { return Timer.nsecsElapsed() / 1e6; }

int main()
{
    TNuvioHTTP http;
    QString oldCookie;
    for (int i = 0; i < 40; ++i)
        oldCookie += QStringLiteral("k%1=v%1; ").arg(i);

    std::printf("%-10s %10s %12s %12s %8s\n", "cookies", "value KB", "merge ms", "baseline ms", "ratio");
    for (int count : {1000, 5000, 25000, 55000}) {
        QStringList pieces;
        for (int i = 0; i < count; ++i)
            pieces += QStringLiteral("c%1=%2; Path=/").arg(i).arg(i * 7);
        const QString value = pieces.join(u',');
        THttpHeaders headers;
        headers.Add(QStringLiteral("Set-Cookie"), value);

        QElapsedTimer timer;
        timer.start();
        const QString merged = http.ProcCookies(oldCookie, headers);
        const double merge = Milliseconds(timer);

        timer.restart();
        QStringList plain;
        for (const QString &part : value.split(u','))
            plain += part.left(part.indexOf(u';'));
        const QString joined = oldCookie + plain.join(QStringLiteral("; "));
        const double baseline = Milliseconds(timer);

        if (merged.isEmpty() || joined.isEmpty())
            return 1; // uses both results, so that neither piece of work can be left out
        std::printf("%-10d %10lld %12.2f %12.2f %7.1fx\n", count, static_cast<long long>(value.size() / 1024),
                    merge, baseline, merge / baseline);
    }
    std::printf("target: the ratio stays flat as the cookies grow (linear merge)\n");
    return 0;
}
