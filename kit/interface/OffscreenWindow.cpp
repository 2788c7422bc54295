/*
 * Makes a plain, borderless window around a surface it merely borrows.
 */
#include "OffscreenWindow.h"

OffscreenWindow::OffscreenWindow(BRect bounds, cairo_surface_t* surface)
    : BWindow(bounds, "offscreen", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
      fSurface(surface)
{
}
