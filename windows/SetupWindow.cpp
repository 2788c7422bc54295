#include "SetupWindow.h"

#include <Box.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "SetupMessages.h"
#include "SetupPanel.h"

namespace
{

constexpr float kHeight = 200;
// Where Go puts the window's top-left corner.
constexpr BPoint kPlace(300, 300);

} // namespace

SetupWindow::SetupWindow(float width, const char* title, uint32 flags, const char* semaphore_name)
    : BWindow(BRect(0, 0, width, kHeight), title, B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              flags, B_CURRENT_WORKSPACE),
      handshake(semaphore_name)
{
    AddChild(build_setup_panel(Bounds()));
}

void SetupWindow::MessageReceived(BMessage* message)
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
bool SetupWindow::QuitRequested()
{
    handshake.Finish();
    return false;
}

int32 SetupWindow::Go()
{
    return handshake.Run(this, kPlace, &result);
}
