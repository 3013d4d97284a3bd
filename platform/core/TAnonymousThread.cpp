#include "platform/core/TAnonymousThread.h"

#include <system_error>
#include <thread>
#include <utility>

namespace {

void RunDroppingExceptions(TAnonymousThread::TProc &Proc) noexcept
{
    try {
        Proc();
    } catch (...) {
        // Nobody waits for this thread, so there is nobody to tell.
    }
}

} // namespace

void TAnonymousThread::Start(TProc Proc)
{
    try {
        std::thread Worker([Proc = std::move(Proc)]() mutable {
            RunDroppingExceptions(Proc);
            // Release what the procedure held while still on this thread, before the
            // thread's own exit, so nothing outlives the run by accident.
            Proc = nullptr;
        });
        Worker.detach();
    } catch (const std::system_error &E) {
        throw EThreadError(QStringLiteral("Cannot start a worker thread: %1").arg(QString::fromLocal8Bit(E.what())));
    }
}
