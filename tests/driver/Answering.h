#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <Automation.h>

// Runs a call that blocks on the driver's windows on a thread of its own, so that the test's
// thread can answer them through the automation interface.
template <typename Result> class BackgroundCall
{
public:
    explicit BackgroundCall(std::function<Result()> call)
        : result(std::async(std::launch::async, std::move(call)))
    {
    }
    ~BackgroundCall()
    {
        if (result.valid())
            result.wait();
    }
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    bool Done() const
    {
        return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    }

    // The call's result. A call still blocked after all its windows were answered would hang
    // the test run, so it ends the test program instead.
    Result Get()
    {
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "the call under test did not return\n");
            std::abort();
        }
        return result.get();
    }

private:
    std::future<Result> result;
};

// Waits for the window titled title, presses its button and waits until it has gone; returns
// the alert's text, or "<no window>" when none came.
inline std::string answer_window(const char* title, const char* button)
{
    if (Automation::WaitForWindow(title) != B_OK)
        return "<no window>";
    std::string text;
    Automation::WindowText(title, &text);
    Automation::PressButton(title, button);
    Automation::WaitForWindowClosed(title);
    return text;
}

inline std::string answer_error_alert()
{
    return answer_window("Uh oh!", "OK");
}

// Answers the error alerts the call shows until it returns; their texts, in order.
template <typename Result>
std::vector<std::string> answer_error_alerts(const BackgroundCall<Result>& call)
{
    std::vector<std::string> texts;
    while (!call.Done()) {
        if (Automation::IsWindowShown("Uh oh!"))
            texts.push_back(answer_error_alert());
        else
            snooze(2000);
    }
    return texts;
}
