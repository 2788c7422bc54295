/*
 * Runs each spawned thread as a detached std::thread whose shared record carries its state and
 * result. spawn_thread only files a suspended record in the table; resume_thread, or a wait on it,
 * starts Run, which stores the result and wakes the waiters. wait_for_thread then removes the
 * record. Where both locks are needed, the table's is taken before the record's, so code holding a
 * record's lock must not call into the table.
 */
#include <OS.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace
{

enum class ThreadState { Suspended, Running, Finished };

// The first four fields are set before the record enters the table and stay unchanged, so they are
// read without the lock, which guards state and result.
struct ThreadRecord {
    thread_id id;
    std::string name;
    thread_func function;
    void* data;

    std::mutex lock;
    std::condition_variable finished;
    ThreadState state = ThreadState::Suspended;
    status_t result = B_OK;
};

// Spawned threads, from spawn_thread until a wait_for_thread has collected their result;
// a finished thread stays so that a later wait still finds it.
class ThreadTable
{
public:
    static ThreadTable& Default()
    {
        // Never destroyed: detached threads may still finish while the process exits.
        static ThreadTable* table = new ThreadTable;
        return *table;
    }

    // Ids start at 1 and stay below INT32_MAX, so the increment cannot overflow. Callers tell the
    // error from an id by its negative sign.
    thread_id NextId()
    {
        std::lock_guard lock(fLock);
        return fNextId == INT32_MAX ? B_NO_MORE_THREADS : fNextId++;
    }

    void Add(std::shared_ptr<ThreadRecord> record)
    {
        std::lock_guard lock(fLock);
        // std::move is only a cast here, so record->id is still read through a valid pointer.
        fThreads.emplace(record->id, std::move(record));
    }

    std::shared_ptr<ThreadRecord> Find(thread_id id)
    {
        std::lock_guard lock(fLock);
        auto found = fThreads.find(id);
        return found == fThreads.end() ? nullptr : found->second;
    }

    // Compares the full name, not the shortened one Run gives the system. Among threads of the
    // same name, whichever the map yields first wins.
    thread_id FindByName(const char* name)
    {
        std::lock_guard lock(fLock);
        for (const auto& [id, record] : fThreads) {
            std::lock_guard recordLock(record->lock);
            if (record->state != ThreadState::Finished && record->name == name)
                return id;
        }
        return B_NAME_NOT_FOUND;
    }

    void Remove(thread_id id)
    {
        std::lock_guard lock(fLock);
        fThreads.erase(id);
    }

private:
    std::mutex fLock;
    std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> fThreads;
    thread_id fNextId = 1;
};

// Every thread's id, given out on first use to threads the kit did not spawn.
thread_local thread_id tCurrentThread = 0;

// Holds its own reference, so the record outlives its removal from the table.
void Run(std::shared_ptr<ThreadRecord> record)
{
    // Set before the function runs, so that find_thread(nullptr) inside it yields the spawned id
    // instead of drawing a new one.
    tCurrentThread = record->id;
    // The kernel keeps at most 15 characters of a thread's name.
    pthread_setname_np(pthread_self(), record->name.substr(0, 15).c_str());
    status_t result = record->function(record->data);
    std::lock_guard lock(record->lock);
    record->result = result;
    record->state = ThreadState::Finished;
    record->finished.notify_all();
}

// Starts a suspended thread; the caller holds the record's lock.
status_t Start(const std::shared_ptr<ThreadRecord>& record)
{
    // On failure the state stays Suspended, so a later resume or wait can try again.
    try {
        std::thread(Run, record).detach();
    } catch (const std::system_error&) {
        return B_NO_MORE_THREADS;
    }
    // The new thread may already be running, but it needs the lock the caller holds to become
    // Finished, so this cannot overwrite that state.
    record->state = ThreadState::Running;
    return B_OK;
}

} // namespace

thread_id spawn_thread(thread_func function, const char* name, int32, void* data)
{
    if (function == nullptr)
        return B_BAD_VALUE;
    thread_id id = ThreadTable::Default().NextId();
    if (id < 0)
        return id;
    auto record = std::make_shared<ThreadRecord>();
    record->id = id;
    record->name = name != nullptr ? name : "";
    record->function = function;
    record->data = data;
    ThreadTable::Default().Add(std::move(record));
    return id;
}

status_t resume_thread(thread_id thread)
{
    std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::lock_guard lock(record->lock);
    if (record->state != ThreadState::Suspended)
        return B_NOT_ALLOWED;
    return Start(record);
}

status_t wait_for_thread(thread_id thread, status_t* returnValue)
{
    // A thread waiting for itself would never wake.
    if (thread == find_thread(nullptr))
        return B_NOT_ALLOWED;
    std::shared_ptr<ThreadRecord> record = ThreadTable::Default().Find(thread);
    if (!record)
        return B_BAD_THREAD_ID;
    std::unique_lock lock(record->lock);
    // Waiting for a thread that was never resumed starts it, as it would otherwise never end.
    if (record->state == ThreadState::Suspended) {
        status_t status = Start(record);
        if (status != B_OK)
            return status;
    }
    record->finished.wait(lock, [&] { return record->state == ThreadState::Finished; });
    if (returnValue != nullptr)
        *returnValue = record->result;
    // Unlocked first because FindByName locks the table and then the record; the opposite order
    // here could deadlock.
    lock.unlock();
    ThreadTable::Default().Remove(thread);
    return B_OK;
}

// Threads the kit did not spawn get an id but no record, so they can be neither found by name nor
// waited for.
thread_id find_thread(const char* name)
{
    if (name != nullptr)
        return ThreadTable::Default().FindByName(name);
    if (tCurrentThread == 0)
        tCurrentThread = ThreadTable::Default().NextId();
    return tCurrentThread;
}

status_t snooze(bigtime_t microseconds)
{
    if (microseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
    return B_OK;
}

// Absolute semaphore deadlines are points on this same steady clock, so system_time() + 5000 means
// five milliseconds from now.
bigtime_t system_time()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
