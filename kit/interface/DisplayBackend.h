#pragma once

#include <memory>

#include <InterfaceDefs.h>
#include <Rect.h>

typedef struct _cairo_surface cairo_surface_t;

class BWindow;

// What a display needs to know to put up a window. Sizes follow BRect: a content frame of
// width w covers w + 1 pixels.
struct DisplayWindowSpec {
    BRect frame;
    const char* title = "";
    window_look look = B_TITLED_WINDOW_LOOK;
    uint32 flags = 0;
    float minWidth = 0;
    float maxWidth = 0;
    float minHeight = 0;
    float maxHeight = 0;
};

// A window's presence on a display. Created and used on the window's own thread (or on the
// thread that shows it first); once the object is destroyed the display posts nothing more
// to the window.
class DisplayWindow
{
public:
    virtual ~DisplayWindow() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void SetFrame(BRect frame) = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual void SetSizeLimits(float minWidth, float maxWidth, float minHeight,
                               float maxHeight) = 0;
    // The window's content as rendered by the window, one pixel per unit; dirty is the part
    // that changed, in window coordinates.
    virtual void Present(cairo_surface_t* content, BRect dirty) = 0;
    // Writes what the display shows of the window to a PNG file.
    virtual status_t WriteScreenshot(cairo_surface_t* content, const char* pngPath) = 0;
};

// Where windows appear: the headless display keeps them in memory, the X11 display puts them
// on an X server. The choice is made once per process, on first use: STIPPLE_DISPLAY
// ("headless" or "x11") if set, else X11 when DISPLAY is set, else headless.
class DisplayBackend
{
public:
    static DisplayBackend& Default();
    virtual ~DisplayBackend() = default;

    // The display posts the window's input (B_MOUSE_DOWN, B_KEY_DOWN, B_QUIT_REQUESTED from the
    // close button, B_WINDOW_RESIZED, B_WINDOW_MOVED, updates) to it as messages.
    virtual std::unique_ptr<DisplayWindow> CreateWindow(BWindow* window,
                                                        const DisplayWindowSpec& spec) = 0;
    virtual BRect ScreenFrame() const = 0;
};
