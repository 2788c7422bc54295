#pragma once

#include <SupportDefs.h>

class BView;
class BWindow;

// Messages a window posts to itself or gets from its display and the automation interface.
enum : uint32 {
    kMsgUpdate = 0x5f555044,     // '_UPD': draw what was invalidated
    kMsgExpose = 0x5f455850,     // '_EXP': "rect" of the window the display lost
    kMsgAutomation = 0x5f415554, // '_AUT': "task", an automation task to run on this thread
};

// Kit-internal access to a window for the controls, the displays and the automation.
class WindowPrivate
{
public:
    static BView* TopView(const BWindow* window);
    // The click count of the mouse-down being dispatched: 2 for a double click.
    static int32 CurrentClicks(const BWindow* window);
    // On the window's thread: draws what is pending and writes the display's picture of it.
    static status_t WriteScreenshot(BWindow* window, const char* pngPath);
    // What the user does to the window's frame, on the window's thread, with its lock.
    static status_t ResizeAsUser(BWindow* window, float width, float height);
};
