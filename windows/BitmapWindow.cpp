/*
 * Puts a bitmap view with both scroll bars into a window and waits on the handshake until the
 * close box is used.
 */
#include "BitmapWindow.h"

#include <InterfaceDefs.h>
#include <ScrollView.h>

#include "BitmapView.h"

BitmapWindow::BitmapWindow(const char* title, BBitmap* bitmap)
    : BWindow(BRect(0, 0, 600, 600), title, B_DOCUMENT_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              B_ASYNCHRONOUS_CONTROLS, B_CURRENT_WORKSPACE),
      handshake("BitmapWindow")
{
    // The view gives up a strip at the right and bottom for the scroll bars, which BScrollView
    // adds outside its target's frame.
    BRect frame = Bounds();
    frame.right -= B_V_SCROLL_BAR_WIDTH;
    frame.bottom -= B_H_SCROLL_BAR_HEIGHT;
    BitmapView* view = new BitmapView(frame, bitmap);
    AddChild(new BScrollView("bitmap_scroll", view, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, true, true,
                             B_FANCY_BORDER));
}

BitmapWindow::~BitmapWindow() = default;

// The close box finishes the window; Go closes it (see ModalHandshake).
bool BitmapWindow::QuitRequested()
{
    handshake.Finish();
    return false;
}

int32 BitmapWindow::Go()
{
    return handshake.Run(this, BPoint(60, 60), &result);
}
