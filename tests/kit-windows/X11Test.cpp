/*
 * Runs the kit's windows on a real X server and acts on them from a second connection with
 * synthetic events and resizes, checking the outcome through the inbox, Automation and screenshots
 * read back with cairo. Open builds a window and looks up its X id, which the event senders need,
 * so each test calls it first. Without a display named in DISPLAY the tests are skipped. Events
 * and resizes take effect asynchronously, so the tests wait or poll before they compare.
 */
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include <Automation.h>
#include <Box.h>
#include <Button.h>
#include <OS.h>

#include "WindowTestSupport.h"

// Last: Xlib's macros (None, Bool, Status) trample on names the headers above use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{

enum : uint32 {
    kOk = 0x6f6b5f5f, // 'ok__'
};

// The test drives the kit's windows from a connection of its own, as the window manager and
// the person in front of the screen would.
class X11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An empty DISPLAY counts as none. TearDown runs after a skip as well, which is why it
        // checks both pointers for null.
        const char* display = getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
            GTEST_SKIP() << "no X display";
        setenv("STIPPLE_DISPLAY", "x11", 1);
        // Xlib wants its thread support switched on before the connections are used by more than
        // one thread.
        XInitThreads();
        fX = XOpenDisplay(nullptr);
        ASSERT_NE(fX, nullptr) << "cannot open " << display;
    }

    void TearDown() override
    {
        if (fWindow != nullptr && fWindow->Lock())
            fWindow->Quit();
        if (fX != nullptr)
            XCloseDisplay(fX);
    }

    // A window with a panel and a default OK button at (110, 60, 190, 90).
    void Open(const char* title, uint32 flags = B_NOT_ZOOMABLE)
    {
        // The frame is 200 by 100 units, but both edges are part of it, so it covers 201 by 101
        // pixels, the size the screenshot test expects.
        fWindow = new InboxWindow(BRect(100, 100, 300, 200), title, inbox, flags);
        auto* panel =
            new BBox(fWindow->Bounds(), "panel", B_FOLLOW_ALL_SIDES, 0x2C000000, B_PLAIN_BORDER);
        auto* ok = new BButton(BRect(110, 60, 190, 90), "ok", "OK", new BMessage(kOk));
        panel->AddChild(ok);
        ok->MakeDefault(true);
        fWindow->AddChild(panel);
        fWindow->Show();
        ASSERT_EQ(Automation::WaitForWindow(title), B_OK);
        // The kit reporting the window as shown does not yet give its X id, so the server is
        // searched for it separately.
        fXWindow = FindViewable(title);
        ASSERT_NE(fXWindow, 0u) << "no viewable X window titled " << title;
    }

    ::Window FindViewable(const char* title)
    {
        // Tries for about two seconds, 200 rounds of 10 ms, and returns 0 if nothing turns up.
        // Only direct children of the root window are looked at, and a match must have the exact
        // title and be viewable. The list of children and each fetched name are allocated by Xlib
        // and freed in every round.
        for (int attempt = 0; attempt < 200; attempt++) {
            ::Window root, parent, *children = nullptr;
            unsigned int count = 0;
            ::Window found = 0;
            XQueryTree(fX, DefaultRootWindow(fX), &root, &parent, &children, &count);
            for (unsigned int i = 0; i < count && found == 0; i++) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(fX, children[i], &name) && name != nullptr &&
                    strcmp(name, title) == 0 &&
                    XGetWindowAttributes(fX, children[i], &attributes) &&
                    attributes.map_state == IsViewable)
                    found = children[i];
                if (name != nullptr)
                    XFree(name);
            }
            if (children != nullptr)
                XFree(children);
            if (found != 0)
                return found;
            snooze(10000);
        }
        return 0;
    }

    // The coordinates are relative to the window. The event mask has to match the type, since the
    // server uses it to choose who receives the event, and the flush is needed because Xlib
    // otherwise keeps the request in its buffer.
    void SendButton(int type, int x, int y)
    {
        XEvent event = {};
        event.xbutton.type = type;
        event.xbutton.display = fX;
        event.xbutton.window = fXWindow;
        event.xbutton.root = DefaultRootWindow(fX);
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(fX, fXWindow, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                   &event);
        XFlush(fX);
    }

    std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>();
    InboxWindow* fWindow = nullptr;
    Display* fX = nullptr;
    ::Window fXWindow = 0;
};

uint32 PixelAt(cairo_surface_t* image, int x, int y)
{
    // Rows are stepped by the stride in bytes, which may exceed the visible width, and only then
    // is the row indexed in 32 bit pixels. The mask drops the top byte so that only the colour is
    // compared.
    auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32*>(row)[x] & 0xffffff;
}

TEST_F(X11Test, ASyntheticClickPressesTheButtonAndTheScreenshotShowsTheWindow)
{
    Open("Click me");
    // (150, 75) is inside the button's frame of (110, 60, 190, 90). Waiting for the message below
    // ensures the press is over before the screenshot is taken.
    SendButton(ButtonPress, 150, 75);
    SendButton(ButtonRelease, 150, 75);
    auto message = inbox->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->what, kOk);

    std::string path = (std::filesystem::path(::testing::TempDir()) / "x11_window.png").string();
    ASSERT_EQ(Automation::WriteScreenshot("Click me", path.c_str()), B_OK);
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 201);
    EXPECT_EQ(cairo_image_surface_get_height(image), 101);
    EXPECT_EQ(PixelAt(image, 50, 30), 0xd8d8d8u) << "the panel";
    // This point is 5 right of and 6 below the button's top left corner, so it is inside the
    // outline, while (110, 75) lies on the left edge itself.
    EXPECT_EQ(PixelAt(image, 115, 66), 0xe8e8e8u) << "the button's face";
    EXPECT_EQ(PixelAt(image, 110, 75), 0x606060u) << "the default button's outline";
    cairo_surface_destroy(image);
}

TEST_F(X11Test, TheKeyboardReachesTheWindow)
{
    Open("Keys");
    XEvent event = {};
    event.xkey.type = KeyPress;
    event.xkey.display = fX;
    event.xkey.window = fXWindow;
    event.xkey.root = DefaultRootWindow(fX);
    // Key codes depend on the server's keyboard mapping, so the code for Return is looked up. The
    // window answers Return by pressing its default button.
    event.xkey.keycode = XKeysymToKeycode(fX, XK_Return);
    event.xkey.same_screen = True;
    XSendEvent(fX, fXWindow, True, KeyPressMask, &event);
    XFlush(fX);
    auto message = inbox->Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->what, kOk);
}

TEST_F(X11Test, TheWindowManagersCloseButtonAsksTheWindowToQuit)
{
    Open("Close me");
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = fXWindow;
    // A close request is a client message of type WM_PROTOCOLS whose first value names
    // WM_DELETE_WINDOW. Format 32 makes the data count as longs.
    event.xclient.message_type = XInternAtom(fX, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(fX, "WM_DELETE_WINDOW", False));
    // With an empty event mask the server sends the event to the client that created the window,
    // whatever events it selected.
    XSendEvent(fX, fXWindow, False, NoEventMask, &event);
    XFlush(fX);
    EXPECT_EQ(Automation::WaitForWindowClosed("Close me"), B_OK);
    // The window has quit by itself, so the pointer is cleared to keep TearDown from locking a
    // destroyed window.
    fWindow = nullptr;
}

// Resizes the X window as the window manager would and waits until the kit's window has
// taken a size other than the one it had.
BRect ResizeOnServer(Display* x, ::Window window, BWindow* kitWindow, int width, int height)
{
    kitWindow->Lock();
    BRect before = kitWindow->Bounds();
    kitWindow->Unlock();
    XResizeWindow(x, window, width, height);
    XFlush(x);
    BRect bounds = before;
    // The lock is held only for each look, so the window's thread can handle the resize in
    // between. After about two seconds the old bounds are returned, and the caller's comparison
    // fails instead of the test hanging.
    for (int attempt = 0; attempt < 200 && bounds == before; attempt++) {
        snooze(10000);
        kitWindow->Lock();
        bounds = kitWindow->Bounds();
        kitWindow->Unlock();
    }
    return bounds;
}

TEST_F(X11Test, AResizeOnTheServerRedrawsAndIsHeldWithinTheSizeLimits)
{
    Open("Resize me");
    ASSERT_TRUE(fWindow->Lock());
    fWindow->SetSizeLimits(150, 250, 80, 120);
    fWindow->Unlock();

    // Bounds count from 0 to the last pixel, so 231 by 111 pixels become (0, 0, 230, 110).
    EXPECT_EQ(ResizeOnServer(fX, fXWindow, fWindow, 231, 111), BRect(0, 0, 230, 110));
    std::string path = (std::filesystem::path(::testing::TempDir()) / "x11_resized.png").string();
    ASSERT_EQ(Automation::WriteScreenshot("Resize me", path.c_str()), B_OK);
    cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), 231);
    EXPECT_EQ(cairo_image_surface_get_height(image), 111);
    // x = 220 lies beyond the old right edge at 200, so this pixel is right only if the panel grew
    // and was drawn again.
    EXPECT_EQ(PixelAt(image, 220, 30), 0xd8d8d8u) << "the new area is drawn";
    cairo_surface_destroy(image);

    // The width of 400 is over the limit and is held at 250, which is 251 pixels. The height of 90
    // pixels is within the limits and gives 89.
    EXPECT_EQ(ResizeOnServer(fX, fXWindow, fWindow, 400, 90), BRect(0, 0, 250, 89));
    XWindowAttributes attributes = {};
    // The corrected width travels back to the server on the kit's own connection, so it is polled
    // for rather than expected at once.
    for (int attempt = 0; attempt < 200; attempt++) {
        XGetWindowAttributes(fX, fXWindow, &attributes);
        if (attributes.width == 251)
            break;
        snooze(10000);
    }
    EXPECT_EQ(attributes.width, 251) << "the display was told where the limit stopped it";
    EXPECT_EQ(attributes.height, 90);
}

} // namespace
