// Reading raw request header text, as the request worker hands it over, into a header collection.
// Two shapes of hostile text up to 1 MiB: many distinct header lines, and one header continued by
// many folded lines. The reader must stay linear; the baseline is the plain work of splitting the
// same text into lines and cutting each at its first ":", measured in the same run.
#include "platform/core/TextUtils.h"
#include "platform/net/THttpHeaders.h"

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

double Milliseconds(const QElapsedTimer &Timer) { return Timer.nsecsElapsed() / 1e6; }

// About Bytes characters of header text made of lines that Line(i) gives.
QString Text(qsizetype Bytes, const std::function<QString(int)> &Line)
{
    QString text = QStringLiteral("Accept: */*\r\n");
    for (int i = 0; text.size() < Bytes; ++i)
        text += Line(i) + QLatin1String("\r\n");
    return text;
}

qsizetype Baseline(const QString &Text)
{
    qsizetype sum = 0;
    for (const QString &line : SplitLines(Text))
        sum += line.left(line.indexOf(u':')).size() + 1;
    return sum;
}

} // namespace

int main()
{
    const struct { const char *Shape; std::function<QString(int)> Line; } shapes[] = {
        {"distinct", [](int i) { return QStringLiteral("X-Name-%1: value %1").arg(i); }},
        {"folded", [](int i) { return QStringLiteral(" part%1").arg(i); }},
    };
    std::printf("%-10s %8s %8s %12s %12s %8s\n", "shape", "KiB", "lines", "read ms", "baseline ms", "ratio");
    for (const auto &shape : shapes) {
        for (qsizetype kib : {64, 256, 1024}) {
            const QString text = Text(kib * 1024, shape.Line);
            QElapsedTimer timer;
            timer.start();
            THttpHeaders headers;
            headers.SetRawWideHeaders(text);
            const double read = Milliseconds(timer);

            timer.restart();
            const qsizetype plain = Baseline(text);
            const double baseline = Milliseconds(timer);

            if (headers.AllHeaders().isEmpty() || plain == 0)
                return 1; // uses both results, so that neither piece of work can be left out
            std::printf("%-10s %8lld %8lld %12.2f %12.2f %7.1fx\n", shape.Shape, static_cast<long long>(kib),
                        static_cast<long long>(text.count(u'\n')), read, baseline, read / baseline);
        }
    }
    std::printf("target: the ratio stays flat as the text grows (linear reader), about a second per MiB at most\n");
    return 0;
}
