#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include <SupportDefs.h>

// Answers a window that a driver hook is about to open, from a thread of its own, through
// the display's automation: it waits for a window of that title and then runs the answer.
// The hook's caller keeps the answerer alive across the hook call; once the hook has
// returned, destroying the answerer stops the waiting.
class WindowAnswerer
{
public:
    using Answer = std::function<void(const std::string& title)>;

    WindowAnswerer(std::string title, Answer answer);
    ~WindowAnswerer();
    WindowAnswerer(const WindowAnswerer&) = delete;
    WindowAnswerer& operator=(const WindowAnswerer&) = delete;

    // Presses the button of that label in the window.
    static Answer PressButton(std::string label);
    // Presses the button once it is enabled, which a window may do only after it has
    // handled what came before; B_TIMED_OUT when it stays disabled.
    static status_t PressWhenEnabled(const std::string& title, const char* label);
    // Whether windows appear on the headless display, where only automation answers them.
    static bool DisplayIsHeadless();

private:
    void Run();

    std::string fTitle;
    Answer fAnswer;
    std::atomic<bool> fStop = false;
    std::thread fThread;
};
