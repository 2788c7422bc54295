#pragma once

#include <InterfaceDefs.h>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// Draws the frame the headless display puts around a window: a bevelled gray border and, for
// titled and document windows, the yellow title tab with its close box at the top left.
class Decorator
{
public:
    static constexpr int kBorder = 5;
    static constexpr int kTabHeight = 21;
    static constexpr int kCloseBoxSize = 13;

    // A new image: content inside the frame of the given look. The caller owns it.
    static cairo_surface_t* Frame(cairo_surface_t* content, const char* title, window_look look);

private:
    static bool HasTab(window_look look);
    static int BorderWidth(window_look look);
    static void DrawBorder(cairo_t* cr, int width, int height, int top);
    static void DrawTab(cairo_t* cr, const char* title, int maxWidth);
};
