#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <DisplayBackend.h>

typedef struct _XDisplay _XDisplay;
typedef unsigned long XID;
union _XEvent;

// Windows on an X server, through Xlib and cairo-xlib. One thread of the display's own owns
// the connection: it reads the server's events and turns them into messages for the windows,
// and it runs every request the windows make, while the asking thread waits.
class X11Display : public DisplayBackend
{
public:
    // Connects to the named server (null: $DISPLAY); null when it cannot be reached.
    static X11Display* Open(const char* name);

    std::unique_ptr<DisplayWindow> CreateWindow(BWindow* window,
                                                const DisplayWindowSpec& spec) override;
    BRect ScreenFrame() const override;

    // Runs request on the display's thread and returns when it has run.
    void Call(const std::function<void()>& request);
    _XDisplay* Connection() const { return fConnection; }

    // Events for an X window go to its target, on the display's thread.
    struct Target {
        BWindow* window;
        cairo_surface_t* surface;
        int width;
        int height;
        bool closable;
        bool mapped;
    };
    void AddTarget(XID window, const Target& target);
    void RemoveTarget(XID window);
    Target* FindTarget(XID window);
    unsigned long DeleteWindowAtom() const { return fDeleteWindow; }

private:
    explicit X11Display(_XDisplay* connection);
    void Loop();
    void RunRequests();
    void HandleEvent(_XEvent& event);
    int32 CountClicks(XID window, unsigned int button, unsigned long time, int x, int y);

    _XDisplay* fConnection;
    unsigned long fDeleteWindow;
    int fWakeRead = -1;
    int fWakeWrite = -1;
    BRect fScreen;

    struct Request {
        const std::function<void()>* work;
        bool done;
    };
    std::mutex fMutex;
    std::condition_variable fRequestDone;
    std::deque<Request*> fRequests;

    std::map<XID, Target> fTargets;
    XID fLastClickWindow = 0;
    unsigned int fLastClickButton = 0;
    unsigned long fLastClickTime = 0;
    int fLastClickX = 0;
    int fLastClickY = 0;
    int32 fClicks = 0;
};
