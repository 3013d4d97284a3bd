#include "platform/downloader/DownloadText.h"

#include <algorithm>
#include <cmath>

namespace {

// One decimal, cut towards zero, with "." as the separator whatever the locale.
QString OneDecimal(double Value)
{
    return QString::number(std::floor(Value * 10.0) / 10.0, 'f', 1);
}

bool IsControl(QChar C)
{
    return C.unicode() < 0x20 || C.unicode() == 0x7F;
}

} // namespace

QString DownloadPercentText(qint64 Received, qint64 Total)
{
    if (Total <= 0)
        return QString();
    const double Share = qMin(100.0, 100.0 * double(Received) / double(Total));
    return OneDecimal(Share) + QStringLiteral(" %");
}

QString DownloadSpeedText(qint64 Received, qint64 ElapsedMs)
{
    const double Seconds = double(qMax<qint64>(ElapsedMs, 1)) / 1000.0;
    return OneDecimal(double(Received) / 1024.0 / Seconds) + QStringLiteral(" kb/sec");
}

QString DownloadRemainingText(qint64 Received, qint64 Total, qint64 ElapsedMs)
{
    if (Total <= 0 || Received <= 0)
        return QString();
    const double BytesPerMs = double(Received) / double(qMax<qint64>(ElapsedMs, 1));
    const double LeftMs = double(qMax<qint64>(Total - Received, 0)) / BytesPerMs;
    // A huge announced size that trickles in gives an estimate beyond any integer; it is shown
    // as the longest time the text holds instead (some thirty million years).
    constexpr double MaxSeconds = 1e15;
    return DownloadClockText(static_cast<qint64>(std::min(std::ceil(LeftMs / 1000.0), MaxSeconds)));
}

QString DownloadClockText(qint64 Seconds)
{
    Seconds = qMax<qint64>(Seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(Seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

QString SafeDownloadFileName(const QString &Name)
{
    QString Safe = Name;
    for (QChar &C : Safe) {
        if (C == QLatin1Char('/') || IsControl(C))
            C = QLatin1Char('_');
    }
    if (Safe.isEmpty() || Safe == QLatin1String("."))
        return QStringLiteral("_");
    if (Safe == QLatin1String(".."))
        return QStringLiteral("__");
    return Safe;
}
