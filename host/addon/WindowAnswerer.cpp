#include "WindowAnswerer.h"

#include <cstdlib>
#include <cstring>

#include <Automation.h>
#include <OS.h>

namespace
{

// Short waits, so that the answerer notices soon when the hook opened no window at all.
constexpr bigtime_t kPollTimeout = 50000;
constexpr bigtime_t kEnableTimeout = 5000000;

} // namespace

WindowAnswerer::WindowAnswerer(std::string title, Answer answer)
    : fTitle(std::move(title)), fAnswer(std::move(answer)), fThread([this] { Run(); })
{
}

WindowAnswerer::~WindowAnswerer()
{
    fStop = true;
    fThread.join();
}

void WindowAnswerer::Run()
{
    while (!fStop) {
        if (Automation::WaitForWindow(fTitle.c_str(), kPollTimeout) == B_OK) {
            fAnswer(fTitle);
            return;
        }
    }
}

WindowAnswerer::Answer WindowAnswerer::PressButton(std::string label)
{
    return [label](const std::string& title) {
        Automation::PressButton(title.c_str(), label.c_str());
    };
}

status_t WindowAnswerer::PressWhenEnabled(const std::string& title, const char* label)
{
    bigtime_t deadline = system_time() + kEnableTimeout;
    for (;;) {
        status_t status = Automation::PressButton(title.c_str(), label);
        if (status == B_OK || system_time() > deadline)
            return status;
        snooze(10000);
    }
}

bool WindowAnswerer::DisplayIsHeadless()
{
    // The kit's own choice of display: STIPPLE_DISPLAY, else X11 when DISPLAY is set.
    const char* chosen = getenv("STIPPLE_DISPLAY");
    if (chosen != nullptr && chosen[0] != '\0')
        return strcmp(chosen, "x11") != 0;
    const char* display = getenv("DISPLAY");
    return display == nullptr || display[0] == '\0';
}
