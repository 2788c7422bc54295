#pragma once

#include <Window.h>

typedef struct _cairo_surface cairo_surface_t;

// The hidden window of a bitmap that accepts views. It is never shown, so it has no thread
// and no display; views attached to it draw at once into the bitmap's surface.
class OffscreenWindow : public BWindow
{
public:
    OffscreenWindow(BRect bounds, cairo_surface_t* surface);

    cairo_surface_t* Surface() const { return fSurface; }

private:
    cairo_surface_t* fSurface; // the bitmap's, which outlives this window
};
