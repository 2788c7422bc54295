#pragma once

#include <memory>

#include <Handler.h>
#include <OS.h>

// A thread with a message queue. Run starts the thread; messages posted to the looper are
// handed one at a time to their handler's MessageReceived with the looper locked. The lock
// is recursive for the thread that holds it.
class BLooper : public BHandler
{
public:
    explicit BLooper(const char* name = nullptr);
    ~BLooper() override;

    // Starts the message loop on a thread of its own; returns its thread id.
    virtual thread_id Run();
    // From another thread: asks the loop to end, waits for it and deletes the looper.
    // From the loop's own thread: ends the loop after the current message and deletes the
    // looper. The caller must hold the lock.
    virtual void Quit();
    // Asked before the looper quits on a B_QUIT_REQUESTED message; true lets it quit.
    virtual bool QuitRequested();
    // Called for each message taken from the queue; the default hands it to the target.
    virtual void DispatchMessage(BMessage* message, BHandler* target);

    status_t PostMessage(uint32 what);
    status_t PostMessage(BMessage* message, BHandler* handler = nullptr);

    bool Lock();
    status_t LockWithTimeout(bigtime_t timeout);
    void Unlock();
    bool IsLocked() const;
    thread_id LockingThread() const;
    int32 CountLocks() const;

    thread_id Thread() const;
    void AddHandler(BHandler* handler);
    bool RemoveHandler(BHandler* handler);

private:
    enum class LoopEnd { kDeleteLooper, kKeepLooper };

    void Loop();
    LoopEnd RunLoop();
    void StopThreadFromOutside();

    struct State;
    std::unique_ptr<State> fState;
};
