#pragma once

#include <memory>

#include <OS.h>
#include <Point.h>

class BWindow;

// The handshake behind Go() of the driver's modal windows. The window's thread finishes the
// window by releasing done_sem; the caller's thread, waiting in Run, then locks the window,
// reads its result and quits it. A window may also close itself (its close box): then it is
// gone by the time Run wakes, so the result it held is kept in a part that outlives it and
// Run never touches the window again.
class ModalHandshake
{
public:
    explicit ModalHandshake(const char* semaphore_name);
    ~ModalHandshake();
    ModalHandshake(const ModalHandshake&) = delete;
    ModalHandshake& operator=(const ModalHandshake&) = delete;

    // Window thread: the window is finished; it stays open until Run quits it.
    void Finish();
    // Window thread, from QuitRequested, with the window's current result: whether the window
    // may close itself. It may, unless Run has already taken over closing it.
    bool CloseRequested(int32 result);

    // Caller thread: moves the window's top-left corner to where, shows the window, waits
    // until it is finished, and returns *result read under the window's lock (or the result
    // the window held when it closed itself). The window, and this handshake with it, is
    // destroyed when Run returns.
    int32 Run(BWindow* window, BPoint where, const int32* result);

private:
    struct Outcome;

    sem_id done_sem;
    std::shared_ptr<Outcome> outcome;
};
