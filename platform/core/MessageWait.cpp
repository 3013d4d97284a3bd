#include "platform/core/MessageWait.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

TMessageWaitResult MsgWaitForInput(quint32 TimeoutMs)
{
    if (TimeoutMs == 0)
        return TMessageWaitResult::Timeout;
    if (!QAbstractEventDispatcher::instance(QThread::currentThread())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(TimeoutMs));
        return TMessageWaitResult::Timeout;
    }

    // The time-out is a timer event of its own, so the dispatcher's blocking wait ends on
    // whichever comes first. A precise timer never fires early, so a wait that ends by
    // time-out has lasted its full time.
    bool TimedOut = false;
    QTimer Timer;
    Timer.setSingleShot(true);
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [&TimedOut] { TimedOut = true; });
    Timer.start(std::chrono::milliseconds(TimeoutMs));

    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    return TimedOut ? TMessageWaitResult::Timeout : TMessageWaitResult::Input;
}

void ProcessMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
