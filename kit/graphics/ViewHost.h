#pragma once

#include <Rect.h>

typedef struct _cairo_surface cairo_surface_t;

class BLooper;
class BView;
class BWindow;

// What a tree of views is attached to: a window, which draws its views itself when asked
// to, or a bitmap, whose views draw at once into its memory. Views register with its looper,
// whose lock guards them, and hand it their requests to be drawn again and their focus.
class ViewHost
{
public:
    virtual ~ViewHost() = default;

    virtual BLooper* Looper() = 0;
    // Null for a bitmap.
    virtual BWindow* Window() = 0;
    // The bitmap's surface; null for a window.
    virtual cairo_surface_t* Surface() = 0;
    // An area, in the host's coordinates, to draw again.
    virtual void Invalidate(BRect rect) = 0;
    virtual BView* CurrentFocus() const = 0;
    virtual void SetFocus(BView* view) = 0;
};
