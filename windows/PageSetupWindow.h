#pragma once

#include <Window.h>

#include "ModalHandshake.h"

class BMessage;

// The "Page Setup" window: nothing but OK and Cancel. The defaults are already in the settings
// message when it opens; the window neither shows nor changes them.
class PageSetupWindow : public BWindow
{
public:
    // Built hidden. The window does not keep settings: it has nothing to show of them.
    explicit PageSetupWindow(BMessage* settings);
    ~PageSetupWindow() override;

    void MessageReceived(BMessage* message) override;
    bool QuitRequested() override;

    // Shows the window and waits: 0 for OK, -1 for Cancel or the close box. The window is
    // destroyed when Go returns.
    int32 Go();

private:
    ModalHandshake handshake;
    int32 result = -1;
};
