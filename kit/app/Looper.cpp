/*
 * Runs a message loop on a thread of its own. PostMessage copies a message into the queue; RunLoop
 * takes the envelopes out one at a time, locks the looper and passes each to its handler through
 * DispatchMessage. The queue and the looper's lock have separate mutexes, so messages can be
 * posted while a handler runs with the looper locked. The loop ends on one of two internal
 * messages or on a flag set by Quit, and Loop then either deletes the looper or leaves it to the
 * thread that is destroying it.
 */
#include <Looper.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <AppDefs.h>
#include <Message.h>

namespace
{

// Never posted by anyone but the looper itself: the loop ends when it takes one of these.
enum : uint32 {
    kQuitAndDelete = 0x5f515444, // '_QTD'
    kStopLoop = 0x5f53544c,      // '_STL'
};

// A null handler stands for the looper itself.
struct Envelope {
    std::unique_ptr<BMessage> message;
    BHandler* handler = nullptr;
};

// Signalled once the loop's thread is done with the looper, so a thread that asked another
// one to quit can wait for it without touching the object again.
struct LoopExit {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;

    void Signal()
    {
        std::lock_guard guard(mutex);
        done = true;
        finished.notify_all();
    }

    void Wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done; });
    }
};

} // namespace

struct BLooper::State {
    std::mutex lockMutex;
    std::condition_variable lockReleased;
    // The looper's lock is this owner and count, not a held mutex: lockMutex guards just the
    // moment they change. An owner of -1 with a count of 0 means unlocked.
    thread_id owner = -1;
    int32 lockCount = 0;

    std::mutex queueMutex;
    std::condition_variable queueFilled;
    std::deque<Envelope> queue;

    std::vector<BHandler*> handlers;
    std::thread thread;
    thread_id threadId = -1;
    bool quitAfterCurrentMessage = false;
    std::shared_ptr<LoopExit> exit = std::make_shared<LoopExit>();

    void Enqueue(std::unique_ptr<BMessage> message, BHandler* handler)
    {
        std::lock_guard guard(queueMutex);
        queue.push_back(Envelope{std::move(message), handler});
        queueFilled.notify_one();
    }

    // Overtakes the messages already waiting; with kStopLoop they are never dispatched and go away
    // with the queue.
    void EnqueueFirst(uint32 what)
    {
        std::lock_guard guard(queueMutex);
        queue.push_front(Envelope{std::make_unique<BMessage>(what), nullptr});
        queueFilled.notify_one();
    }

    // Whoever waits for the loop to end must not keep the lock the loop needs to get there.
    void ReleaseLockOfCallingThread()
    {
        std::lock_guard guard(lockMutex);
        if (owner != find_thread(nullptr))
            return;
        // Drops all nested levels at once, since one remaining level would still keep the loop
        // out.
        owner = -1;
        lockCount = 0;
        lockReleased.notify_all();
    }
};

BLooper::BLooper(const char* name) : BHandler(name), fState(std::make_unique<State>())
{
    fLooper = this;
}

BLooper::~BLooper()
{
    if (fState->thread.joinable())
        StopThreadFromOutside();
    // Handlers are not owned, just unlinked, so that their own destructors do not call back into a
    // looper that is gone.
    for (BHandler* handler : fState->handlers)
        handler->fLooper = nullptr;
}

thread_id BLooper::Run()
{
    // A second call starts nothing and returns the id of the running thread.
    if (fState->thread.joinable())
        return fState->threadId;
    // The thread reports its id, then waits until its std::thread is stored, which the loop
    // reads when it ends.
    std::promise<thread_id> started;
    std::promise<void> stored;
    std::future<thread_id> id = started.get_future();
    fState->thread = std::thread([this, &started, go = stored.get_future()] {
        started.set_value(find_thread(nullptr));
        go.wait();
        Loop();
    });
    fState->threadId = id.get();
    stored.set_value();
    return fState->threadId;
}

void BLooper::Loop()
{
    // Held by a copy of its own because State, and its pointer, go away with the looper before
    // Signal is called. Detaching the thread first makes it no longer joinable, so the destructor
    // does not try to stop it.
    std::shared_ptr<LoopExit> exit = fState->exit;
    if (RunLoop() == LoopEnd::kDeleteLooper) {
        // The object goes away on its own thread, holding its lock like any message does.
        fState->thread.detach();
        Lock();
        delete this;
    }
    exit->Signal();
}

BLooper::LoopEnd BLooper::RunLoop()
{
    for (;;) {
        Envelope next;
        {
            // The queue is locked only while an envelope is taken out, not while it is handled.
            std::unique_lock lock(fState->queueMutex);
            fState->queueFilled.wait(lock, [this] { return !fState->queue.empty(); });
            next = std::move(fState->queue.front());
            fState->queue.pop_front();
        }
        if (next.message->what == kQuitAndDelete)
            return LoopEnd::kDeleteLooper;
        if (next.message->what == kStopLoop)
            return LoopEnd::kKeepLooper;

        Lock();
        BHandler* target = next.handler != nullptr ? next.handler : this;
        // The handler may have been removed since the message was posted. Its pointer is compared,
        // not followed, and a message for an unknown handler is dropped.
        bool known = target == this || std::find(fState->handlers.begin(), fState->handlers.end(),
                                                 target) != fState->handlers.end();
        if (known)
            DispatchMessage(next.message.get(), target);
        // Read while the looper is still locked; the handler just called may have set it through
        // Quit.
        bool quit = fState->quitAfterCurrentMessage;
        Unlock();
        if (quit)
            return LoopEnd::kDeleteLooper;
    }
}

// Someone deletes a looper whose loop still runs: end the loop without letting it delete the
// object a second time, then wait for the thread.
void BLooper::StopThreadFromOutside()
{
    if (fState->thread.get_id() == std::this_thread::get_id()) {
        fState->thread.detach();
        return;
    }
    fState->ReleaseLockOfCallingThread();
    fState->EnqueueFirst(kStopLoop);
    fState->thread.join();
}

void BLooper::Quit()
{
    if (!fState->thread.joinable()) {
        delete this;
        return;
    }
    if (find_thread(nullptr) == fState->threadId) {
        fState->quitAfterCurrentMessage = true;
        return;
    }
    // Once the loop takes kQuitAndDelete the looper may be deleted at any moment, so the wait goes
    // through this copy and no member may be used after it.
    std::shared_ptr<LoopExit> exit = fState->exit;
    // Goes to the end of the queue, so messages posted earlier are handled first.
    fState->Enqueue(std::make_unique<BMessage>(kQuitAndDelete), nullptr);
    fState->ReleaseLockOfCallingThread();
    exit->Wait();
}

bool BLooper::QuitRequested()
{
    return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* target)
{
    // A quit request meant for another handler is delivered like any other message.
    if (message->what == B_QUIT_REQUESTED && target == this) {
        if (QuitRequested())
            Quit();
        return;
    }
    target->MessageReceived(message);
}

status_t BLooper::PostMessage(uint32 what)
{
    BMessage message(what);
    return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
    if (message == nullptr)
        return B_BAD_VALUE;
    // The handler must already belong to this looper. The message is copied below, so the caller
    // keeps its own.
    if (handler != nullptr && handler != this && handler->Looper() != this)
        return B_MISMATCHED_VALUES;
    fState->Enqueue(std::make_unique<BMessage>(*message), handler);
    return B_OK;
}

bool BLooper::Lock()
{
    return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
    thread_id self = find_thread(nullptr);
    std::unique_lock lock(fState->lockMutex);
    // The owner gets in again without waiting; two calls to Lock need two to Unlock.
    if (fState->owner == self) {
        fState->lockCount++;
        return B_OK;
    }
    auto unowned = [this] { return fState->lockCount == 0; };
    // The timeout is in microseconds, and a negative one counts as 0: one try without waiting.
    if (timeout == B_INFINITE_TIMEOUT)
        fState->lockReleased.wait(lock, unowned);
    else if (!fState->lockReleased.wait_for(
                 lock, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)), unowned))
        return B_TIMED_OUT;
    fState->owner = self;
    fState->lockCount = 1;
    return B_OK;
}

void BLooper::Unlock()
{
    std::lock_guard guard(fState->lockMutex);
    // A call from a thread that does not hold the lock changes nothing.
    if (fState->owner != find_thread(nullptr) || fState->lockCount == 0)
        return;
    if (--fState->lockCount == 0) {
        fState->owner = -1;
        fState->lockReleased.notify_one();
    }
}

bool BLooper::IsLocked() const
{
    std::lock_guard guard(fState->lockMutex);
    return fState->owner == find_thread(nullptr) && fState->lockCount > 0;
}

thread_id BLooper::LockingThread() const
{
    std::lock_guard guard(fState->lockMutex);
    return fState->owner;
}

int32 BLooper::CountLocks() const
{
    std::lock_guard guard(fState->lockMutex);
    return fState->lockCount;
}

thread_id BLooper::Thread() const
{
    return fState->threadId;
}

void BLooper::AddHandler(BHandler* handler)
{
    if (handler == nullptr || handler == this || handler->fLooper == this)
        return;
    // A handler belongs to one looper at a time, so it leaves the old one first.
    if (handler->fLooper != nullptr)
        handler->fLooper->RemoveHandler(handler);
    handler->fLooper = this;
    fState->handlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
    auto found = std::find(fState->handlers.begin(), fState->handlers.end(), handler);
    if (found == fState->handlers.end())
        return false;
    fState->handlers.erase(found);
    handler->fLooper = nullptr;
    return true;
}
