#pragma once

#include <Window.h>

#include "ModalHandshake.h"

class BMessage;

// What the Page Setup and Job Setup windows are: modal, with nothing but OK and Cancel. The
// defaults are already in the settings message when one opens; the window neither shows nor
// changes them, and keeps no settings.
class SetupWindow : public BWindow
{
public:
    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Shows the window and waits: 0 for OK, -1 for Cancel or the close box. The window is
    // destroyed when Go returns.
    int32 Go();

protected:
    // Built hidden, width by 200 pixels; semaphore_name names its handshake's semaphore.
    SetupWindow(float width, const char* title, uint32 flags, const char* semaphore_name);

private:
    ModalHandshake handshake;
    int32 result = -1;
};
