#include "BandedReplay.h"

#include <OS.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{

// Below this a page is drawn faster than threads start.
constexpr int32 kMinRows = 512;
// Bands thinner than this would mostly redo the work of their neighbours' shapes.
constexpr int32 kMinBandRows = 128;

std::atomic<int> sForcedCount{0};
// Set on the pool's threads, and on a thread while it runs jobs on them: work split into bands
// from within a band runs its bands itself, one after the other.
thread_local bool tInBand = false;

// Threads kept for the process: starting a dozen threads for each replay costs more than a
// page of text takes to draw on them. One replay uses the pool at a time. The pool is never
// destroyed: its threads wait until the process ends, and a process that forks and exits
// would otherwise wait for threads its child does not have.
class BandPool
{
public:
    // Runs job(0) to job(count - 1), job(0) on the calling thread, the others on the pool's
    // threads as they come free, or on the caller when no thread can be started.
    void Run(int count, const std::function<void(int)>& job)
    {
        if (tInBand) {
            for (int index = 0; index < count; index++)
                job(index);
            return;
        }
        tInBand = true;
        RunOnPool(count, job);
        tInBand = false;
    }

private:
    void RunOnPool(int count, const std::function<void(int)>& job)
    {
        std::lock_guard run(fRunLock);
        std::unique_lock lock(fLock);
        Grow(count - 1);
        fJob = &job;
        fNext = 1;
        fCount = count;
        fUnfinished = count - 1;
        lock.unlock();
        fWake.notify_all();
        job(0);
        lock.lock();
        while (fNext < fCount) {
            int index = fNext++;
            lock.unlock();
            job(index);
            lock.lock();
            fUnfinished--;
        }
        fDone.wait(lock, [&] { return fUnfinished == 0; });
        fJob = nullptr;
    }

    void Grow(int threads)
    {
        for (; fThreads < threads; fThreads++) {
            try {
                std::thread([this] { Serve(); }).detach();
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    void Serve()
    {
        tInBand = true;
        std::unique_lock lock(fLock);
        for (;;) {
            fWake.wait(lock, [&] { return fJob != nullptr && fNext < fCount; });
            int index = fNext++;
            const std::function<void(int)>* job = fJob;
            lock.unlock();
            (*job)(index);
            lock.lock();
            if (--fUnfinished == 0)
                fDone.notify_one();
        }
    }

    std::mutex fRunLock;
    std::mutex fLock;
    std::condition_variable fWake;
    std::condition_variable fDone;
    int fThreads = 0;
    const std::function<void(int)>* fJob = nullptr;
    int fNext = 0;
    int fCount = 0;
    int fUnfinished = 0;
};

BandPool& Pool()
{
    static BandPool* pool = new BandPool;
    return *pool;
}

} // namespace

BandCountOverride::BandCountOverride(int count)
{
    sForcedCount = count;
}

BandCountOverride::~BandCountOverride()
{
    sForcedCount = 0;
}

int band_count(int32 rows)
{
    if (int forced = sForcedCount; forced > 0)
        return std::clamp(forced, 1, int(rows));
    if (rows < kMinRows)
        return 1;
    return std::clamp(count_idle_cores(), 1, int(rows / kMinBandRows));
}

void for_each_band(int32 rows, int count, const std::function<void(int32, int32)>& work)
{
    auto top = [&](int band) { return int32(int64(rows) * band / count); };
    Pool().Run(count, [&](int band) { work(top(band), top(band + 1)); });
}
