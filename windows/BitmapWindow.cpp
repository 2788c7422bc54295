#include "BitmapWindow.h"

#include <ScrollView.h>

#include "BitmapView.h"

namespace
{

constexpr uint32 kWindowFlags = 0x80000; // asynchronous controls; moves, resizes and closes
constexpr uint32 kFollowAll = 0x1234;
constexpr uint32 kScrollViewFlags = 0x20000000;
constexpr float kScrollBarWidth = 14;

} // namespace

BitmapWindow::BitmapWindow(const char* title, BBitmap* bitmap)
    : BWindow(BRect(0, 0, 600, 600), title, B_DOCUMENT_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
              kWindowFlags, B_CURRENT_WORKSPACE),
      handshake("BitmapWindow")
{
    BRect frame = Bounds();
    frame.right -= kScrollBarWidth;
    frame.bottom -= kScrollBarWidth;
    BitmapView* view = new BitmapView(frame, bitmap);
    AddChild(new BScrollView("bitmap_scroll", view, kFollowAll, kScrollViewFlags, true, true,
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
