/*
 * Keeps the ends the writer has published and its final status under one lock, and wakes waiting
 * readers at each change. Finish releases every wait, so the writer must call it after a failure
 * too.
 */
#include "SpoolPipe.h"

void SpoolPipe::Publish(off_t end)
{
    {
        std::lock_guard lock(fLock);
        fEnds.push_back(end);
    }
    fChanged.notify_all();
}

void SpoolPipe::Finish(status_t status)
{
    {
        std::lock_guard lock(fLock);
        fFinished = true;
        fStatus = status;
    }
    fChanged.notify_all();
}

void SpoolPipe::Cancel()
{
    std::lock_guard lock(fLock);
    fCancelled = true;
}

bool SpoolPipe::IsCancelled() const
{
    std::lock_guard lock(fLock);
    return fCancelled;
}

status_t SpoolPipe::WaitFor(off_t end)
{
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [&] { return fFinished || (!fEnds.empty() && fEnds.back() >= end); });
    // Bytes published before a failure are still served: with ends 300 and 500 and a failed
    // Finish, WaitFor(450) returns B_OK and WaitFor(600) the failure.
    if (!fEnds.empty() && fEnds.back() >= end)
        return B_OK;
    return fStatus;
}

bool SpoolPipe::IsFinished() const
{
    std::lock_guard lock(fLock);
    return fFinished;
}

bool SpoolPipe::PageStart(size_t index, off_t* start) const
{
    std::lock_guard lock(fLock);
    if (index >= fEnds.size())
        return false;
    *start = fEnds[index];
    return true;
}
