#include "platform/downloader/TWriteBack.h"

#include <fcntl.h>

#include <system_error>

namespace {

// How much new data wakes the thread: large enough that waking costs nothing next to the
// writing, small enough that little is left for the final flush.
const qint64 Step = 4 << 20;

} // namespace

TWriteBack::TWriteBack(int Fd)
    : FFd(Fd)
{
    try {
        FThread = std::thread([this] { Run(); });
    } catch (const std::system_error &) {
        // No thread: the final flush writes everything.
    }
}

TWriteBack::~TWriteBack()
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
    }
    FWake.notify_one();
    if (FThread.joinable())
        FThread.join();
}

void TWriteBack::Advance(qint64 Written)
{
    if (Written - FAnnounced < Step || !FThread.joinable())
        return;
    FAnnounced = Written;
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FTarget = Written;
    }
    FWake.notify_one();
}

void TWriteBack::Run()
{
    qint64 Done = 0;
    std::unique_lock<std::mutex> Lock(FLock);
    for (;;) {
        FWake.wait(Lock, [&] { return FStopping || FTarget > Done; });
        if (FStopping)
            return;
        const qint64 Target = FTarget;
        Lock.unlock();
        // Starts the writing of that stretch and returns; the disk's queue may hold it up a
        // little, which is why this is not the writer's thread.
        ::sync_file_range(FFd, Done, Target - Done, SYNC_FILE_RANGE_WRITE);
        Done = Target;
        Lock.lock();
    }
}
