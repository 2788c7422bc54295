/*
 * Runs a fixed-size OK/Cancel dialog whose answer is the return value of Go. A button's message
 * sets result and finishes the handshake on the window's thread, while the caller waits in Run.
 */
#include "PageSetupWindow.h"

#include <Box.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "SetupMessages.h"
#include "SetupPanel.h"

namespace
{
}

PageSetupWindow::PageSetupWindow(BMessage*)
    : BWindow(BRect(0, 0, 200, 200), "Page Setup", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE, B_CURRENT_WORKSPACE),
      handshake("PageSetup")
{
    AddChild(build_setup_panel(Bounds()));
}

PageSetupWindow::~PageSetupWindow() = default;

void PageSetupWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kCancelPressed:
        result = -1;
        handshake.Finish();
        break;
    case kOkPressed:
        result = 0;
        handshake.Finish();
        break;
    default:
        BWindow::MessageReceived(message);
    }
}

// The close box answers as Cancel does; Go closes the window (see ModalHandshake).
bool PageSetupWindow::QuitRequested()
{
    // result is left alone, so it keeps its initial -1 unless a button has already set it.
    handshake.Finish();
    return false;
}

int32 PageSetupWindow::Go()
{
    // Passing a member's address works because Run copies the value before it quits the window.
    return handshake.Run(this, BPoint(300, 300), &result);
}
