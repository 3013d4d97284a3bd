#pragma once

#include <condition_variable>
#include <mutex>

// Holds a server thread until the test lets it go; opened at the latest when it is destroyed.
class TGate
{
public:
    ~TGate() { Open(); }
    void Wait()
    {
        std::unique_lock<std::mutex> Lock(FMutex);
        FWaiting = true;
        FSignal.wait(Lock, [this] { return FOpen; });
    }
    bool Waiting() const
    {
        std::lock_guard<std::mutex> Lock(FMutex);
        return FWaiting && !FOpen;
    }
    void Open()
    {
        {
            std::lock_guard<std::mutex> Lock(FMutex);
            FOpen = true;
        }
        FSignal.notify_all();
    }

private:
    mutable std::mutex FMutex;
    std::condition_variable FSignal;
    bool FWaiting = false;
    bool FOpen = false;
};
