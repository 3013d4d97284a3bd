#include "platform/downloader/TIEDownload.h"

#include "platform/core/MessageWait.h"
#include "platform/core/TAnonymousThread.h"
#include "platform/downloader/DownloadText.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>
#include <limits>
#include <system_error>
#include <thread>

namespace {

// The least time between two progress notifications with data.
const qint64 ProgressIntervalMs = 100;
// How long no data comes before the notifications say the transfer stands still, and how often
// they say it while it does.
const qint64 StallShownAfterMs = 3000;
const qint64 StallRepeatMs = 1000;

std::atomic<long> StallLimitSeconds{60};

quint32 Cut32(qint64 Value)
{
    return quint32(qBound<qint64>(0, Value, std::numeric_limits<quint32>::max()));
}

QString StatusWord(TDownloadStatus Status)
{
    switch (Status) {
    case TDownloadStatus::Connecting:
        return QStringLiteral("Connecting");
    case TDownloadStatus::Redirecting:
        return QStringLiteral("Redirecting");
    case TDownloadStatus::DownloadingData:
        return QStringLiteral("Downloading");
    case TDownloadStatus::EndDownloadData:
        return QStringLiteral("Done");
    }
    return QString();
}

// Ends the waiting thread's blocking wait when the transfer ends, so Go returns without waiting
// out its slice. Only the dispatcher is woken; nothing is posted to it, so no object is handed
// from the transfer thread to the waiting one (wakeUp may be called from any thread).
void WakeEventLoop(QAbstractEventDispatcher *Dispatcher)
{
    if (Dispatcher)
        Dispatcher->wakeUp();
}

} // namespace

TIEDownload::TIEDownload(QObject *Owner)
    : QObject(Owner)
{
}

TIEDownload::~TIEDownload()
{
    // Released while Go waits (by a handler run during the wait): the transfer must not outlive
    // its file's fate unnoticed, so it is stopped; its thread holds what it needs.
    if (FTransfer)
        FTransfer->Cancel();
}

void TIEDownload::SetStallSeconds(long Seconds)
{
    StallLimitSeconds.store(qMax(1L, Seconds), std::memory_order_relaxed);
}

long TIEDownload::StallSeconds()
{
    return StallLimitSeconds.load(std::memory_order_relaxed);
}

void TIEDownload::Go(const QString &aUrl, const QString &aFileName, const QString &aDownloadFolder)
{
    if (FTransfer)
        throw EDownloadError(QStringLiteral("The downloader is fetching already"));
    const auto Transfer = std::make_shared<TBSCB>(aUrl, AdditionalHeader, aFileName, aDownloadFolder, StallSeconds());
    FTransfer = Transfer;
    FStored = false;
    // Until the transfer has ended (and for good when no transfer thread could be started), the
    // fetch counts as cancelled.
    FLastError = {TDownloadFailure::Cancelled, 0, QString()};
    // A handler run during the wait may release this downloader; then the fetch is cancelled.
    const QPointer<TIEDownload> Self(this);
    // The transfer thread is joined, not left to end on its own: whatever it released at its end
    // (its hold on the transfer and the strings the transfer shares with the caller) is then
    // done before Go returns, and the transfer is always freed on this thread. Declared before
    // the guard so that the guard joins it before it is destroyed.
    std::thread Worker;
    // Whatever ends the wait (a handler's error included), the transfer is over before Go is:
    // the file on disk is then in its final state, and Stored and LastError say what it is.
    const auto Over = qScopeGuard([&Self, &Transfer, &Worker] {
        if (!Transfer->Done())
            Transfer->Cancel();
        if (Worker.joinable())
            Worker.join();
        if (Self && Self->FTransfer == Transfer)
            Self->FTransfer.reset();
        if (Self && Transfer->Done())
            Self->Settle(*Transfer);
    });

    QElapsedTimer Clock;
    Clock.start();
    try {
        // Looked up here: the dispatcher belongs to this thread and outlives the transfer thread,
        // which is joined before Go returns.
        Worker = std::thread([Transfer, Dispatcher = QAbstractEventDispatcher::instance()] {
            Transfer->Run();
            WakeEventLoop(Dispatcher);
        });
    } catch (const std::system_error &E) {
        throw EThreadError(QStringLiteral("Cannot start a transfer thread: %1").arg(QString::fromLocal8Bit(E.what())));
    }

    qint64 LastRaisedAt = -ProgressIntervalMs;
    qint64 LastRaisedBytes = 0;
    // When the count of received bytes last changed, as this loop saw it.
    qint64 LastSeenBytes = 0;
    qint64 LastDataAt = 0;
    for (;;) {
        const bool Done = Transfer->Done();
        for (const TBSCB::TNote &Note : Transfer->TakeNotes())
            if (Self)
                RaiseNote(*Transfer, Note);
        if (Done || !Self)
            break;
        qint64 Now = Clock.elapsed();
        const qint64 Received = Transfer->Received();
        if (Received != LastSeenBytes) {
            LastSeenBytes = Received;
            LastDataAt = Now;
        }
        const bool Flowing = Received > LastRaisedBytes && Now - LastRaisedAt >= ProgressIntervalMs;
        const bool Stalled = Now - LastDataAt >= StallShownAfterMs && Now - LastRaisedAt >= StallRepeatMs;
        if (Flowing || Stalled) {
            RaiseData(*Transfer, Now, Flowing ? TDataNote::Flowing : TDataNote::Stalled);
            LastRaisedAt = Now;
            LastRaisedBytes = Received;
            Now = Clock.elapsed();
        }
        // Sleep until the next notification may go out; data that arrives meanwhile waits for it.
        qint64 Slice = LastRaisedAt + ProgressIntervalMs - Now;
        if (Slice <= 0)
            Slice = ProgressIntervalMs;
        if (MsgWaitForInput(quint32(Slice)) == TMessageWaitResult::Input)
            ProcessMessages();
    }
    if (!Self)
        return;
    Settle(*Transfer);
    if (!FStored)
        return;
    RaiseData(*Transfer, Clock.elapsed(), TDataNote::Final);
    if (OpenDownloadFolder)
        QProcess::startDetached(QStringLiteral("xdg-open"), {QFileInfo(Transfer->TargetPath()).absolutePath()});
}

void TIEDownload::Settle(const TBSCB &Transfer)
{
    FStored = Transfer.Outcome() == TBSCB::TOutcome::Stored;
    FLastError = Transfer.Error();
}

void TIEDownload::CancelAll()
{
    if (FTransfer)
        FTransfer->Cancel();
}

void TIEDownload::RaiseNote(TBSCB &Transfer, const TBSCB::TNote &Note)
{
    if (OnProgress)
        OnProgress(&Transfer, Cut32(Transfer.Received()), Cut32(Transfer.Total()), quint32(Note.Status),
                   Cut32(Transfer.Total()), Note.Text, QString(), QString(), QString(), QString(),
                   StatusWord(Note.Status), QString());
}

void TIEDownload::RaiseData(TBSCB &Transfer, qint64 ElapsedMs, TDataNote Kind)
{
    if (!OnProgress)
        return;
    const bool Final = Kind == TDataNote::Final;
    const qint64 Received = Transfer.Received();
    const qint64 Total = Final ? Received : Transfer.Total();
    const TDownloadStatus Status = Final ? TDownloadStatus::EndDownloadData : TDownloadStatus::DownloadingData;
    QString Speed, Remaining, Percent;
    switch (Kind) {
    case TDataNote::Flowing:
        Speed = DownloadSpeedText(Received, ElapsedMs);
        Remaining = DownloadRemainingText(Received, Total, ElapsedMs);
        Percent = DownloadPercentText(Received, Total);
        break;
    case TDataNote::Stalled:
        // The average so far would promise data that does not come.
        Speed = DownloadSpeedText(0, ElapsedMs);
        Remaining = DownloadUnknownTimeText();
        Percent = DownloadPercentText(Received, Total);
        break;
    case TDataNote::Final:
        Speed = DownloadSpeedText(Received, ElapsedMs);
        Remaining = DownloadClockText(0);
        Percent = QStringLiteral("100%");
        break;
    }
    OnProgress(&Transfer, Cut32(Received), Cut32(Total), quint32(Status), Cut32(Total), Transfer.Url(),
               QString::number(double(Received) / 1024.0, 'f', 1) + QStringLiteral(" kb"),
               DownloadClockText(ElapsedMs / 1000), Speed, Remaining, StatusWord(Status), Percent);
}
