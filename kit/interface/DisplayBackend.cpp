#include <Display.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <HeadlessDisplay.h>

Display& Display::Default()
{
    // Lives as long as the process: windows may still be closing while it exits.
    static Display* display = new HeadlessDisplay();
    return *display;
}
