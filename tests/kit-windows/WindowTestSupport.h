#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include <Message.h>
#include <Window.h>

// Messages a test window got, kept where the test can read them after the window is gone.
class Inbox
{
public:
    void Push(const BMessage& message)
    {
        std::lock_guard guard(fMutex);
        fMessages.push_back(message);
        fArrived.notify_all();
    }

    // The next message, or nothing when none comes within the timeout.
    std::optional<BMessage> Next(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        std::unique_lock lock(fMutex);
        if (!fArrived.wait_for(lock, timeout, [this] { return !fMessages.empty(); }))
            return std::nullopt;
        BMessage message = fMessages.front();
        fMessages.pop_front();
        return message;
    }

private:
    std::mutex fMutex;
    std::condition_variable fArrived;
    std::deque<BMessage> fMessages;
};

// A window that hands every message it does not know to its inbox.
class InboxWindow : public BWindow
{
public:
    InboxWindow(BRect frame, const char* title, std::shared_ptr<Inbox> inbox,
                uint32 flags = B_NOT_ZOOMABLE, window_look look = B_TITLED_WINDOW_LOOK)
        : BWindow(frame, title, look, B_NORMAL_WINDOW_FEEL, flags), fInbox(std::move(inbox))
    {
    }

    void MessageReceived(BMessage* message) override { fInbox->Push(*message); }

private:
    std::shared_ptr<Inbox> fInbox;
};
