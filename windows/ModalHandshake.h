#pragma once

#include <OS.h>
#include <Point.h>

class BWindow;

// The handshake behind Go() of the driver's modal windows. The window's thread finishes the
// window by releasing done_sem; the caller's thread, waiting in Run, then locks the window,
// reads its result and quits it.
//
// A window never closes itself, not even through its close box: its QuitRequested finishes
// it and declines, and Run closes it. Quitting from the caller's thread waits until the
// window's thread has destroyed the window, so once Go has returned no code of the driver
// runs on that thread any more, and the print server may unload the add-on at once.
class ModalHandshake
{
public:
    explicit ModalHandshake(const char* semaphore_name);
    ~ModalHandshake();
    ModalHandshake(const ModalHandshake&) = delete;
    ModalHandshake& operator=(const ModalHandshake&) = delete;

    // Window thread: the window is finished; it stays open until Run quits it.
    void Finish();

    // Caller thread: moves the window's top-left corner to where, shows the window, waits
    // until it is finished, and returns *result as it stands under the window's lock. The
    // window, and this handshake with it, is destroyed when Run returns.
    int32 Run(BWindow* window, BPoint where, const int32* result);

private:
    sem_id done_sem;
};
