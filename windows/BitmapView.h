#pragma once

#include <View.h>

class BBitmap;

// Shows a bitmap one pixel to one pixel, its pixel (0, 0) at the view's origin, and keeps
// the scroll bars that scroll the view in step with the bitmap's size and its own.
class BitmapView : public BView
{
public:
    // bitmap may be null. It is not owned: the caller keeps it alive as long as the view.
    BitmapView(BRect frame, BBitmap* bitmap);
    ~BitmapView() override;

    void AttachedToWindow() override;
    void Draw(BRect update_rect) override;
    void FrameResized(float width, float height) override;

    // Sets both scroll bars from the view's bounds and the bitmap's size.
    void SetScrollbars();

private:
    BBitmap* bitmap;
};
