/*
 * Draws a bitmap in a scrollable view and keeps the scroll bars in step with the view's size.
 * Attaching and resizing both recompute the bars from the current bounds; drawing does not touch
 * them.
 */
#include "BitmapView.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <ScrollBar.h>
#include <Window.h>

namespace
{

void set_scroll_bar(BScrollBar* bar, float visible, float content)
{
    if (bar == nullptr)
        return;
    // With 300 visible of 1000, the range is 0 to 700, so the far edge stops at the view's edge,
    // and the steps are 37.5 and 150. Content smaller than the view gets the range 0 to 0.
    float range_end = content - visible;
    bar->SetProportion(visible / content);
    bar->SetRange(0, range_end < 0 ? 0 : range_end);
    bar->SetSteps(visible * 0.125f, visible * 0.5f);
}

} // namespace

BitmapView::BitmapView(BRect frame, BBitmap* bitmap)
    : BView(frame, "BitmapView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), bitmap(bitmap)
{
}

BitmapView::~BitmapView() = default;

void BitmapView::AttachedToWindow()
{
    SetScrollbars();
}

void BitmapView::Draw(BRect update_rect)
{
    // The same rectangle serves as source and destination, so the bitmap appears unscaled with its
    // corner at the view's origin.
    if (bitmap != nullptr)
        DrawBitmap(bitmap, update_rect, update_rect);
}

// The new size is read from the bounds, which also know where the view is scrolled to.
void BitmapView::FrameResized(float, float)
{
    SetScrollbars();
}

void BitmapView::SetScrollbars()
{
    BRect bounds = Bounds();
    float visible_width = bounds.right - bounds.left;
    float visible_height = bounds.bottom - bounds.top;

    // Without a bitmap the content counts as 1 by 1, which keeps the proportion from dividing by
    // zero.
    float content_width = 1;
    float content_height = 1;
    if (bitmap != nullptr) {
        BWindow* window = Window();
        if (window != nullptr)
            window->Lock();
        BRect bitmap_bounds = bitmap->Bounds();
        content_width = bitmap_bounds.right;
        content_height = bitmap_bounds.bottom;
        if (window != nullptr)
            window->Unlock();
    }
    set_scroll_bar(ScrollBar(B_HORIZONTAL), visible_width, content_width);
    set_scroll_bar(ScrollBar(B_VERTICAL), visible_height, content_height);
}
