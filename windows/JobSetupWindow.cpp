/*
 * Asks for OK or Cancel in a resizable window and turns the answer into Go's return value. The
 * window's thread records the answer and finishes the handshake; the thread waiting in Go picks it
 * up. The settings message is ignored.
 */
#include "JobSetupWindow.h"

#include <Box.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "SetupMessages.h"
#include "SetupPanel.h"

namespace
{
}

JobSetupWindow::JobSetupWindow(BMessage*)
    : BWindow(BRect(0, 0, 400, 200), "Job Setup", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      handshake("JobSetup")
{
    AddChild(build_setup_panel(Bounds()));
}

JobSetupWindow::~JobSetupWindow() = default;

void JobSetupWindow::MessageReceived(BMessage* message)
{
    switch (message->what) {
    case kCancelPressed:
        // Stored before Finish, which wakes the thread waiting in Go to read it.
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
bool JobSetupWindow::QuitRequested()
{
    handshake.Finish();
    return false;
}

int32 JobSetupWindow::Go()
{
    return handshake.Run(this, BPoint(300, 300), &result);
}
