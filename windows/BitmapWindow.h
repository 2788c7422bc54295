#pragma once

#include <Window.h>

#include "ModalHandshake.h"

class BBitmap;

// Shows one bitmap at its full size in a scrollable view, and blocks the thread that runs
// it until the user closes the window.
class BitmapWindow : public BWindow
{
public:
    // Built hidden. bitmap may be null; it is not owned, and the caller keeps it alive as
    // long as the window.
    BitmapWindow(const char* title, BBitmap* bitmap);
    ~BitmapWindow() override;

    bool QuitRequested() override;

    // Shows the window at (60, 60) and waits until it is closed; returns 0. The window is
    // destroyed when Go returns.
    int32 Go();

private:
    ModalHandshake handshake;
    int32 result = 0;
};
