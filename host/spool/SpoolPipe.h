#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include <SupportDefs.h>

// Hands a spool file from the thread that writes it to the driver that reads it at the same
// time, so that the driver prints a page while the next one is still being drawn. The
// writer publishes how far the file is final after each page record; a reader waits for the
// bytes it needs, or for the writer to end.
class SpoolPipe
{
public:
    // The writer: the file is final up to end, which starts the next page record (the first
    // call gives where the first one starts).
    void Publish(off_t end);
    // The writer is done, with its status: the file is final, or will grow no more.
    void Finish(status_t status);
    // The reader needs nothing more: a writer that asks stops.
    void Cancel();
    bool IsCancelled() const;

    // Waits until the file is final up to end, or the writer has finished: B_OK then, or
    // the writer's failure when it stopped short of end.
    status_t WaitFor(off_t end);
    bool IsFinished() const;
    // Where page record index starts, once the writer has got to it.
    bool PageStart(size_t index, off_t* start) const;

private:
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<off_t> fEnds;
    bool fFinished = false;
    bool fCancelled = false;
    status_t fStatus = B_OK;
};
