/*
 * Puts windows on an X server and turns the server's events into messages for them. The window
 * methods wrap their Xlib and cairo work in a function for X11Display::Call, which queues it,
 * wakes the display's thread through a pipe and sleeps until it has run. That thread alternates
 * between queued requests and pending events in Loop, and sleeps in poll when there is nothing to
 * do. A Target links each X window to its BWindow: the X11Window constructor adds it, HandleEvent
 * looks it up and the destructor removes it. Targets need no lock because they are used only on
 * the display's thread.
 */
#include <X11Display.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>

#include <Message.h>
#include <Window.h>
#include <WindowPrivate.h>
#include <WindowRegistry.h>

namespace
{

constexpr unsigned long kDoubleClickMilliseconds = 400;
constexpr int kDoubleClickDistance = 4;
constexpr int kMaxXSize = 32767;
// Two seconds, in the microseconds that system_time counts.
constexpr bigtime_t kMapWait = 2000000;

// Xlib's default handler ends the process on any protocol error; a window that went away a
// moment early is no reason for that.
int IgnoreErrors(::Display*, XErrorEvent*)
{
    return 0;
}

// A BRect's width is the distance from its first pixel to its last, so a width of 99 covers 100
// pixels. The lower bound of 1 matters because X refuses windows of size zero.
int PixelSize(float units)
{
    return std::clamp(static_cast<int>(units) + 1, 1, kMaxXSize);
}

// The bytes a key gives, as KeyDown receives them; empty for keys that give none.
std::string KeyBytes(XKeyEvent* event)
{
    char buffer[16];
    KeySym keysym = 0;
    int length = XLookupString(event, buffer, sizeof(buffer), &keysym, nullptr);
    // These keys are chosen by keysym, whatever text Xlib gives for them, so both Enter keys yield
    // the same byte.
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        return std::string(1, static_cast<char>(B_ENTER));
    case XK_Escape:
        return std::string(1, static_cast<char>(B_ESCAPE));
    case XK_Up:
        return std::string(1, static_cast<char>(B_UP_ARROW));
    case XK_Down:
        return std::string(1, static_cast<char>(B_DOWN_ARROW));
    case XK_Left:
        return std::string(1, static_cast<char>(B_LEFT_ARROW));
    case XK_Right:
        return std::string(1, static_cast<char>(B_RIGHT_ARROW));
    case XK_Tab:
        return std::string(1, static_cast<char>(B_TAB));
    case XK_BackSpace:
        return std::string(1, static_cast<char>(B_BACKSPACE));
    default:
        // XLookupString does not end its text with a null byte, so the length it returns sets the
        // string's size. A modifier key pressed alone gives length 0 and so an empty string.
        return std::string(buffer, std::max(length, 0));
    }
}

// Keeps its own copy of the frame and the limits, from which ApplySizeHints can rebuild the hints
// whenever either changes.
class X11Window : public DisplayWindow
{
public:
    X11Window(X11Display* display, BWindow* window, const DisplayWindowSpec& spec);
    ~X11Window() override;

    void Show() override;
    void Hide() override;
    void SetFrame(BRect frame) override;
    void SetTitle(const char* title) override;
    void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight) override;
    void Present(cairo_surface_t* content, BRect dirty) override;
    status_t WriteScreenshot(cairo_surface_t* content, const char* pngPath) override;

private:
    void ApplySizeHints();
    bool WaitUntilMapped();

    X11Display* fDisplay;
    ::Window fWindow = 0;
    // Owned here. The Target holds the same pointer, so it must be removed before the surface is
    // destroyed.
    cairo_surface_t* fSurface = nullptr;
    BRect fFrame;
    uint32 fFlags;
    float fMinWidth;
    float fMaxWidth;
    float fMinHeight;
    float fMaxHeight;
};

X11Window::X11Window(X11Display* display, BWindow* window, const DisplayWindowSpec& spec)
    : fDisplay(display), fFrame(spec.frame), fFlags(spec.flags), fMinWidth(spec.minWidth),
      fMaxWidth(spec.maxWidth), fMinHeight(spec.minHeight), fMaxHeight(spec.maxHeight)
{
    std::string title = spec.title;
    fDisplay->Call([&] {
        ::Display* x = fDisplay->Connection();
        int screen = DefaultScreen(x);
        int width = PixelSize(fFrame.Width());
        int height = PixelSize(fFrame.Height());
        fWindow = XCreateSimpleWindow(x, RootWindow(x, screen), static_cast<int>(fFrame.left),
                                      static_cast<int>(fFrame.top), width, height, 0,
                                      BlackPixel(x, screen), WhitePixel(x, screen));
        // ButtonMotionMask reports the pointer only while a button is down. StructureNotifyMask
        // brings the map, unmap and configure events on which the Target's state depends.
        XSelectInput(x, fWindow,
                     ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                         ButtonMotionMask | StructureNotifyMask);
        // With this protocol set, the window manager asks for a close through a ClientMessage
        // instead of cutting the connection.
        Atom protocols[] = {fDisplay->DeleteWindowAtom()};
        XSetWMProtocols(x, fWindow, protocols, 1);
        fSurface = cairo_xlib_surface_create(x, fWindow, DefaultVisual(x, screen), width, height);
        // Added within the request that creates the window, so HandleEvent cannot see one of its
        // events before the target exists.
        fDisplay->AddTarget(fWindow, X11Display::Target{window, fSurface, width, height,
                                                        (fFlags & B_NOT_CLOSABLE) == 0, false});
    });
    // Both make a Call of their own, so they must stay outside the one above: a Call made on the
    // display's thread would wait for itself.
    SetTitle(title.c_str());
    ApplySizeHints();
}

X11Window::~X11Window()
{
    fDisplay->Call([&] {
        // The target goes first, so events still queued for this window are dropped. The surface
        // goes before the window it draws on.
        fDisplay->RemoveTarget(fWindow);
        cairo_surface_destroy(fSurface);
        XDestroyWindow(fDisplay->Connection(), fWindow);
        XFlush(fDisplay->Connection());
    });
}

void X11Window::Show()
{
    fDisplay->Call([&] {
        XMapRaised(fDisplay->Connection(), fWindow);
        // Some window managers place a window anew when it is mapped.
        XMoveWindow(fDisplay->Connection(), fWindow, static_cast<int>(fFrame.left),
                    static_cast<int>(fFrame.top));
        XFlush(fDisplay->Connection());
    });
}

void X11Window::Hide()
{
    fDisplay->Call([&] {
        XUnmapWindow(fDisplay->Connection(), fWindow);
        // Recorded at once instead of when UnmapNotify arrives, so a screenshot asked for right
        // after hiding does not take the window for mapped.
        if (X11Display::Target* target = fDisplay->FindTarget(fWindow))
            target->mapped = false;
        XFlush(fDisplay->Connection());
    });
}

void X11Window::SetFrame(BRect frame)
{
    bool resized = frame.Width() != fFrame.Width() || frame.Height() != fFrame.Height();
    fFrame = frame;
    // The old hints pin such a window to its old size, so they are renewed before the resize is
    // asked for. They are built from fFrame, which must already hold the new frame.
    if (resized && (fFlags & B_NOT_RESIZABLE) != 0)
        ApplySizeHints();
    fDisplay->Call([&] {
        int width = PixelSize(frame.Width());
        int height = PixelSize(frame.Height());
        XMoveResizeWindow(fDisplay->Connection(), fWindow, static_cast<int>(frame.left),
                          static_cast<int>(frame.top), width, height);
        // Cairo does not notice that an X window changes size and has to be told.
        cairo_xlib_surface_set_size(fSurface, width, height);
        if (X11Display::Target* target = fDisplay->FindTarget(fWindow)) {
            // With the new size stored here, the ConfigureNotify that answers this request finds
            // no difference, and no B_WINDOW_RESIZED is posted for a change the program made
            // itself.
            target->width = width;
            target->height = height;
        }
        XFlush(fDisplay->Connection());
    });
}

void X11Window::SetTitle(const char* title)
{
    std::string copy = title;
    fDisplay->Call([&] {
        ::Display* x = fDisplay->Connection();
        // The title is stored twice: XStoreName sets the older property, while _NET_WM_NAME
        // carries it as UTF-8 for window managers that read that one.
        XStoreName(x, fWindow, copy.c_str());
        XChangeProperty(x, fWindow, XInternAtom(x, "_NET_WM_NAME", False),
                        XInternAtom(x, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(copy.c_str()),
                        static_cast<int>(copy.size()));
        XFlush(x);
    });
}

void X11Window::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
    fMinWidth = minWidth;
    fMaxWidth = maxWidth;
    fMinHeight = minHeight;
    fMaxHeight = maxHeight;
    ApplySizeHints();
}

// The window manager keeps the user within the limits; a window that cannot be resized has
// its one size as both limits.
void X11Window::ApplySizeHints()
{
    bool fixed = (fFlags & B_NOT_RESIZABLE) != 0;
    XSizeHints hints = {};
    // USPosition presents the position as the user's own choice, which window managers are more
    // inclined to respect than the program's.
    hints.flags = PMinSize | PMaxSize | PPosition | USPosition;
    hints.x = static_cast<int>(fFrame.left);
    hints.y = static_cast<int>(fFrame.top);
    hints.min_width = PixelSize(fixed ? fFrame.Width() : fMinWidth);
    hints.max_width = PixelSize(fixed ? fFrame.Width() : fMaxWidth);
    hints.min_height = PixelSize(fixed ? fFrame.Height() : fMinHeight);
    hints.max_height = PixelSize(fixed ? fFrame.Height() : fMaxHeight);
    fDisplay->Call([&] {
        XSetWMNormalHints(fDisplay->Connection(), fWindow, &hints);
        XFlush(fDisplay->Connection());
    });
}

// The display's thread reads content while the caller waits in Call, so the caller cannot draw
// into it meanwhile.
void X11Window::Present(cairo_surface_t* content, BRect dirty)
{
    fDisplay->Call([&] {
        cairo_t* cr = cairo_create(fSurface);
        // The rectangle includes its last pixels: from 0 to 9 is 10 pixels, hence the added 1.
        cairo_rectangle(cr, dirty.left, dirty.top, dirty.Width() + 1, dirty.Height() + 1);
        cairo_clip(cr);
        // Replaces the old pixels, where cairo's default operator would blend translucent content
        // with them.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, content, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo's pending drawing must reach Xlib before XFlush can send it to the server.
        cairo_surface_flush(fSurface);
        XFlush(fDisplay->Connection());
    });
}

// Polls every 10 milliseconds with a short Call, which leaves the display's thread free in between
// to handle the MapNotify that sets the flag. A window that is not shown makes this take the full
// kMapWait before it returns false.
bool X11Window::WaitUntilMapped()
{
    bigtime_t deadline = system_time() + kMapWait;
    for (;;) {
        bool mapped = false;
        fDisplay->Call([&] {
            X11Display::Target* target = fDisplay->FindTarget(fWindow);
            mapped = target != nullptr && target->mapped;
        });
        if (mapped)
            return true;
        if (system_time() > deadline)
            return false;
        snooze(10000);
    }
}

// Reads back what the server shows, so the picture is the real one.
status_t X11Window::WriteScreenshot(cairo_surface_t* content, const char* pngPath)
{
    // The server keeps no picture of an unmapped window, so there would be nothing to read back.
    if (!WaitUntilMapped())
        return B_NOT_ALLOWED;
    Present(content, BRect(0, 0, fFrame.Width(), fFrame.Height()));
    status_t status = B_OK;
    fDisplay->Call([&] {
        // Waits until the server has carried out the drawing, so that the copy below includes it.
        XSync(fDisplay->Connection(), False);
        int width = cairo_xlib_surface_get_width(fSurface);
        int height = cairo_xlib_surface_get_height(fSurface);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, fSurface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (cairo_surface_write_to_png(image, pngPath) != CAIRO_STATUS_SUCCESS)
            status = B_IO_ERROR;
        cairo_surface_destroy(image);
    });
    return status;
}

} // namespace

X11Display* X11Display::Open(const char* name)
{
    // Has to come before any other Xlib call in the process.
    XInitThreads();
    ::Display* connection = XOpenDisplay(name);
    if (connection == nullptr)
        return nullptr;
    // The handler applies to the whole process, not just to this connection.
    XSetErrorHandler(IgnoreErrors);
    return new X11Display(connection);
}

X11Display::X11Display(_XDisplay* connection) : fConnection(connection)
{
    fDeleteWindow = XInternAtom(fConnection, "WM_DELETE_WINDOW", False);
    int screen = DefaultScreen(fConnection);
    fScreen =
        BRect(0, 0, DisplayWidth(fConnection, screen) - 1, DisplayHeight(fConnection, screen) - 1);
    int pipeEnds[2];
    // Non-blocking at both ends: a full pipe cannot hold up Call, and the draining loop in
    // RunRequests ends once the pipe is empty.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
        fWakeRead = pipeEnds[0];
        fWakeWrite = pipeEnds[1];
    }
    // Started last, because Loop uses the connection and the pipe set up above. Loop does not
    // return, so the object has to live as long as the process.
    std::thread([this] { Loop(); }).detach();
}

std::unique_ptr<DisplayWindow> X11Display::CreateWindow(BWindow* window,
                                                        const DisplayWindowSpec& spec)
{
    return std::make_unique<X11Window>(this, window, spec);
}

BRect X11Display::ScreenFrame() const
{
    return fScreen;
}

void X11Display::Call(const std::function<void()>& request)
{
    // The entry is on the caller's stack and the queue holds only its address. That works because
    // Call does not return before done is set.
    Request entry{&request, false};
    std::unique_lock lock(fMutex);
    fRequests.push_back(&entry);
    char wake = 1;
    if (write(fWakeWrite, &wake, 1) < 0) {
        // A full pipe already holds a wake-up.
    }
    fRequestDone.wait(lock, [&] { return entry.done; });
}

void X11Display::RunRequests()
{
    char drained[64];
    // The pipe is emptied before the queue is examined. A request added later leaves its byte in
    // the pipe and ends the next poll at once; in the opposite order its wake-up could be
    // swallowed.
    while (read(fWakeRead, drained, sizeof(drained)) > 0) {
    }
    std::unique_lock lock(fMutex);
    while (!fRequests.empty()) {
        Request* request = fRequests.front();
        fRequests.pop_front();
        // Unlocked during the work so that other threads can queue requests. Once done is set and
        // the lock released, the caller may return and the entry is gone, so it is not touched
        // again.
        lock.unlock();
        (*request->work)();
        lock.lock();
        request->done = true;
        fRequestDone.notify_all();
    }
}

void X11Display::Loop()
{
    int connection = ConnectionNumber(fConnection);
    for (;;) {
        RunRequests();
        // Xlib may already have read events into its own queue, for instance during a request. The
        // socket would then look idle, so this queue must be empty before poll sleeps.
        while (XPending(fConnection) > 0) {
            XEvent event;
            XNextEvent(fConnection, &event);
            HandleEvent(event);
        }
        pollfd fds[2] = {{connection, POLLIN, 0}, {fWakeRead, POLLIN, 0}};
        poll(fds, 2, -1);
    }
}

void X11Display::AddTarget(XID window, const Target& target)
{
    fTargets[window] = target;
}

void X11Display::RemoveTarget(XID window)
{
    fTargets.erase(window);
}

// The pointer leads into the map and is good until RemoveTarget for that window.
X11Display::Target* X11Display::FindTarget(XID window)
{
    auto found = fTargets.find(window);
    return found != fTargets.end() ? &found->second : nullptr;
}

int32 X11Display::CountClicks(XID window, unsigned int button, unsigned long time, int x, int y)
{
    // Each press is measured against the one before it, not against the first. Presses on one spot
    // at 1000, 1300 and 1650 count 1, 2 and 3; one at 2100 comes 450 milliseconds after the last
    // and starts again at 1.
    bool again = window == fLastClickWindow && button == fLastClickButton &&
                 time - fLastClickTime <= kDoubleClickMilliseconds &&
                 std::abs(x - fLastClickX) <= kDoubleClickDistance &&
                 std::abs(y - fLastClickY) <= kDoubleClickDistance;
    fClicks = again ? fClicks + 1 : 1;
    fLastClickWindow = window;
    fLastClickButton = button;
    fLastClickTime = time;
    fLastClickX = x;
    fLastClickY = y;
    return fClicks;
}

void X11Display::HandleEvent(XEvent& event)
{
    Target* target = FindTarget(event.xany.window);
    if (target == nullptr)
        return;
    BWindow* window = target->window;
    bool input = event.type == KeyPress || event.type == ButtonPress ||
                 event.type == ButtonRelease || event.type == MotionNotify;
    // A later modal window withholds only what the user types and does with the mouse. Expose and
    // size events still pass, so the window behind keeps redrawing.
    if (input && !WindowRegistry::Get().TakesInput(window))
        return;

    switch (event.type) {
    case Expose: {
        BMessage message(kMsgExpose);
        // The right and bottom edges are the last pixels included: x 10 with width 20 ends at 29.
        message.AddRect("rect", BRect(event.xexpose.x, event.xexpose.y,
                                      event.xexpose.x + event.xexpose.width - 1,
                                      event.xexpose.y + event.xexpose.height - 1));
        window->PostMessage(&message);
        break;
    }
    case MapNotify:
        target->mapped = true;
        break;
    case UnmapNotify:
        target->mapped = false;
        break;
    case ConfigureNotify: {
        XConfigureEvent& configure = event.xconfigure;
        // Moves cause this event too, so only a size that differs from the recorded one is
        // reported.
        if (configure.width != target->width || configure.height != target->height) {
            target->width = configure.width;
            target->height = configure.height;
            cairo_xlib_surface_set_size(target->surface, configure.width, configure.height);
            BMessage message(B_WINDOW_RESIZED);
            // Reverses PixelSize: 300 pixels are a width of 299.
            message.AddFloat("width", configure.width - 1);
            message.AddFloat("height", configure.height - 1);
            window->PostMessage(&message);
        }
        // Only the window manager's own notices give the position on the screen.
        if (configure.send_event) {
            BMessage message(B_WINDOW_MOVED);
            message.AddPoint("where", BPoint(configure.x, configure.y));
            window->PostMessage(&message);
        }
        break;
    }
    case ClientMessage:
        if (static_cast<unsigned long>(event.xclient.data.l[0]) == fDeleteWindow &&
            target->closable)
            window->PostMessage(B_QUIT_REQUESTED);
        break;
    case ButtonPress:
    case ButtonRelease: {
        XButtonEvent& button = event.xbutton;
        BPoint where(button.x, button.y);
        // X reports the wheel as buttons 4 and 5, with a press and a release for each step. Only
        // the press is turned into a message, so a step counts once.
        if (button.button == Button4 || button.button == Button5) {
            if (event.type == ButtonPress) {
                BMessage message(B_MOUSE_WHEEL_CHANGED);
                message.AddPoint("where", where);
                message.AddFloat("be:wheel_delta_y", button.button == Button4 ? -1 : 1);
                window->PostMessage(&message);
            }
            break;
        }
        // X numbers the middle button 2 and the right one 3, while the message uses bits: 1 for
        // left, 2 for right and 4 for any other.
        int32 buttons = button.button == Button1 ? 1 : button.button == Button3 ? 2 : 4;
        BMessage message(event.type == ButtonPress ? B_MOUSE_DOWN : B_MOUSE_UP);
        message.AddPoint("where", where);
        message.AddInt32("buttons", buttons);
        if (event.type == ButtonPress)
            message.AddInt32("clicks", CountClicks(button.window, button.button, button.time,
                                                   button.x, button.y));
        window->PostMessage(&message);
        break;
    }
    case MotionNotify: {
        BMessage message(B_MOUSE_MOVED);
        message.AddPoint("where", BPoint(event.xmotion.x, event.xmotion.y));
        window->PostMessage(&message);
        break;
    }
    case KeyPress: {
        std::string bytes = KeyBytes(&event.xkey);
        if (bytes.empty())
            break;
        BMessage message(B_KEY_DOWN);
        message.AddString("bytes", bytes.c_str());
        window->PostMessage(&message);
        break;
    }
    default:
        break;
    }
}
