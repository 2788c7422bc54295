#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace
{

using Clock = std::chrono::steady_clock;

// Waiters are served in arrival order: a waiter takes its count only when it is first in
// line, so that a large request is not starved by small ones behind it.
struct Waiter {
    int32 count;
};

struct Semaphore {
    std::mutex lock;
    std::condition_variable changed;
    int32 available = 0;
    std::deque<const Waiter*> queue;
    bool deleted = false;
};

// Holds every live semaphore. Waiters keep their semaphore alive through shared
// ownership, so deleting one while threads wait on it is safe.
class SemaphoreTable
{
public:
    static SemaphoreTable& Default()
    {
        // Never destroyed: threads may still release semaphores while the process exits.
        static SemaphoreTable* table = new SemaphoreTable;
        return *table;
    }

    sem_id Add(std::shared_ptr<Semaphore> semaphore)
    {
        std::lock_guard lock(fLock);
        if (fNextId == INT32_MAX)
            return B_NO_MORE_SEMS;
        sem_id id = fNextId++;
        fSemaphores.emplace(id, std::move(semaphore));
        return id;
    }

    std::shared_ptr<Semaphore> Find(sem_id id)
    {
        std::lock_guard lock(fLock);
        auto found = fSemaphores.find(id);
        return found == fSemaphores.end() ? nullptr : found->second;
    }

    std::shared_ptr<Semaphore> Remove(sem_id id)
    {
        std::lock_guard lock(fLock);
        auto found = fSemaphores.find(id);
        if (found == fSemaphores.end())
            return nullptr;
        std::shared_ptr<Semaphore> semaphore = std::move(found->second);
        fSemaphores.erase(found);
        return semaphore;
    }

private:
    std::mutex fLock;
    std::unordered_map<sem_id, std::shared_ptr<Semaphore>> fSemaphores;
    sem_id fNextId = 1;
};

// Beyond this many microseconds of the clock's epoch a deadline is as good as none, and
// it stays clear of overflow in the clock's nanosecond arithmetic.
constexpr bigtime_t kFarFuture = INT64_MAX / 1000 / 2;

struct Deadline {
    status_t status = B_OK;
    std::optional<Clock::time_point> when; // empty: wait for ever
};

Deadline DeadlineFor(uint32 flags, bigtime_t timeout)
{
    bool relative = (flags & B_RELATIVE_TIMEOUT) != 0;
    bool absolute = (flags & B_ABSOLUTE_TIMEOUT) != 0;
    if (relative && absolute)
        return {B_BAD_VALUE, {}};
    if ((!relative && !absolute) || timeout == B_INFINITE_TIMEOUT)
        return {};
    bigtime_t at = timeout;
    if (relative && __builtin_add_overflow(system_time(), std::max<bigtime_t>(timeout, 0), &at))
        return {};
    if (at >= kFarFuture)
        return {};
    return {B_OK, Clock::time_point(std::chrono::microseconds(at))};
}

status_t Wait(Semaphore& semaphore, std::unique_lock<std::mutex>& lock, int32 count,
              const Deadline& deadline)
{
    Waiter self{count};
    semaphore.queue.push_back(&self);
    auto ready = [&] {
        return semaphore.deleted ||
               (semaphore.queue.front() == &self && semaphore.available >= count);
    };
    bool granted = true;
    if (deadline.when)
        granted = semaphore.changed.wait_until(lock, *deadline.when, ready);
    else
        semaphore.changed.wait(lock, ready);
    semaphore.queue.erase(std::find(semaphore.queue.begin(), semaphore.queue.end(), &self));
    if (semaphore.deleted)
        return B_BAD_SEM_ID;
    if (granted)
        semaphore.available -= count;
    // Whoever is first in line now may be able to proceed.
    semaphore.changed.notify_all();
    return granted ? B_OK : B_TIMED_OUT;
}

} // namespace

// The name is a label for people reading code; nothing looks semaphores up by it.
sem_id create_sem(int32 count, const char*)
{
    if (count < 0)
        return B_BAD_VALUE;
    auto semaphore = std::make_shared<Semaphore>();
    semaphore->available = count;
    return SemaphoreTable::Default().Add(std::move(semaphore));
}

status_t delete_sem(sem_id sem)
{
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Remove(sem);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::lock_guard lock(semaphore->lock);
    semaphore->deleted = true;
    semaphore->changed.notify_all();
    return B_OK;
}

status_t acquire_sem(sem_id sem)
{
    return acquire_sem_etc(sem, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout)
{
    if (count < 1)
        return B_BAD_VALUE;
    Deadline deadline = DeadlineFor(flags, timeout);
    if (deadline.status != B_OK)
        return deadline.status;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::unique_lock lock(semaphore->lock);
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    if (semaphore->queue.empty() && semaphore->available >= count) {
        semaphore->available -= count;
        return B_OK;
    }
    if ((flags & B_RELATIVE_TIMEOUT) != 0 && timeout <= 0)
        return B_WOULD_BLOCK;
    return Wait(*semaphore, lock, count, deadline);
}

status_t release_sem(sem_id sem)
{
    return release_sem_etc(sem, 1, 0);
}

status_t release_sem_etc(sem_id sem, int32 count, uint32)
{
    if (count < 1)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::lock_guard lock(semaphore->lock);
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    int32 available;
    if (__builtin_add_overflow(semaphore->available, count, &available))
        return B_BAD_VALUE;
    semaphore->available = available;
    semaphore->changed.notify_all();
    return B_OK;
}

status_t get_sem_count(sem_id sem, int32* threadCount)
{
    if (threadCount == nullptr)
        return B_BAD_VALUE;
    std::shared_ptr<Semaphore> semaphore = SemaphoreTable::Default().Find(sem);
    if (!semaphore)
        return B_BAD_SEM_ID;
    std::lock_guard lock(semaphore->lock);
    if (semaphore->deleted)
        return B_BAD_SEM_ID;
    // As a single counter would: what is free, less what the waiting threads still want.
    int64 count = semaphore->available;
    for (const Waiter* waiter : semaphore->queue)
        count -= waiter->count;
    *threadCount = int32(std::max<int64>(count, INT32_MIN));
    return B_OK;
}
