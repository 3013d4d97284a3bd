#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

// Hands the data written to a file to the disk while more is being written, on a thread of its
// own, so that flushing the file at its end finds little left to write and the writer never
// waits for the disk meanwhile. Only starts the disk's writing (the file's final flush is the
// owner's); does nothing where no thread can be started.
class TWriteBack
{
public:
    explicit TWriteBack(int Fd);
    // Stops the thread; writing that was started goes on in the system.
    ~TWriteBack();
    TWriteBack(const TWriteBack &) = delete;
    TWriteBack &operator=(const TWriteBack &) = delete;

    // The file's first Written bytes are written; called by the writer as it goes.
    void Advance(qint64 Written);

private:
    void Run();

    const int FFd;
    qint64 FAnnounced = 0; // writer only: the last size handed over

    std::mutex FLock; // the fields below
    std::condition_variable FWake;
    qint64 FTarget = 0;
    bool FStopping = false;

    std::thread FThread;
};
