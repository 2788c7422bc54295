/*
 * Chooses the process's display from the environment, once, and falls back to the headless one
 * when X cannot be opened.
 */
#include <DisplayBackend.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <HeadlessDisplay.h>
#include <X11Display.h>

namespace
{

DisplayBackend* Choose()
{
    const char* choice = getenv("STIPPLE_DISPLAY");
    const char* x11 = getenv("DISPLAY");
    bool wantX11 = x11 != nullptr && x11[0] != '\0';
    // An unknown value only prints a warning and leaves the choice made from DISPLAY. An empty
    // variable counts as unset, and "x11" tries X even without DISPLAY, so x11 may still be null
    // in the message below.
    if (choice != nullptr && choice[0] != '\0') {
        if (strcmp(choice, "headless") == 0)
            wantX11 = false;
        else if (strcmp(choice, "x11") == 0)
            wantX11 = true;
        else
            fprintf(stderr, "stipple: STIPPLE_DISPLAY=%s is neither headless nor x11\n", choice);
    }
    if (!wantX11)
        return new HeadlessDisplay();
    if (X11Display* display = X11Display::Open(nullptr))
        return display;
    fprintf(stderr, "stipple: cannot open the X display \"%s\"; windows stay off screen\n",
            x11 != nullptr ? x11 : "");
    return new HeadlessDisplay();
}

} // namespace

DisplayBackend& DisplayBackend::Default()
{
    // Lives as long as the process: windows may still be closing while it exits.
    static DisplayBackend* display = Choose();
    return *display;
}
