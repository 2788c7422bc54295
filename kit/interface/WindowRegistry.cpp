/*
 * Keeps a table of windows and a table of tasks under one mutex, with one condition variable that
 * wakes the waiters to test their conditions again. A window is entered at its first Shown and
 * stays listed while hidden, until Removed. RunOnWindow files a task under a number, posts that
 * number to the window and waits. RunTask looks the number up, runs the work and publishes the
 * result. The methods ending in Locked need the mutex held by their caller.
 */
#include <WindowRegistry.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include <Message.h>
#include <Window.h>
#include <WindowPrivate.h>

WindowRegistry& WindowRegistry::Get()
{
    // Lives as long as the process: windows may still be closing while it exits.
    static WindowRegistry* registry = new WindowRegistry();
    return *registry;
}

WindowRegistry::Entry* WindowRegistry::FindLocked(const BWindow* window)
{
    for (Entry& entry : fEntries) {
        if (entry.window == window)
            return &entry;
    }
    return nullptr;
}

// Several windows may share a title. If two shown ones have the stamps 3 and 7, the one with 7 is
// returned.
WindowRegistry::Entry* WindowRegistry::NewestShownLocked(const char* title)
{
    Entry* newest = nullptr;
    for (Entry& entry : fEntries) {
        if (entry.shown && entry.title == title &&
            (newest == nullptr || entry.shownStamp > newest->shownStamp))
            newest = &entry;
    }
    return newest;
}

// Asks by serial because a new window can get the address of a deleted one, while no serial is
// given out twice.
bool WindowRegistry::ExistsLocked(uint64 serial) const
{
    return std::any_of(fEntries.begin(), fEntries.end(),
                       [serial](const Entry& entry) { return entry.serial == serial; });
}

bool WindowRegistry::WaitLocked(std::unique_lock<std::mutex>& lock, bigtime_t timeout,
                                const std::function<bool()>& until)
{
    // wait_for adds the timeout to the present time, so an endless timeout takes the plain wait. A
    // negative timeout counts as zero.
    if (timeout == B_INFINITE_TIMEOUT) {
        fChanged.wait(lock, until);
        return true;
    }
    return fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(timeout, 0)),
                             until);
}

void WindowRegistry::Shown(BWindow* window, const char* title, window_feel feel)
{
    std::lock_guard guard(fMutex);
    Entry* entry = FindLocked(window);
    if (entry == nullptr) {
        fEntries.push_back(Entry{window, fNextSerial++, title, feel, false, 0});
        entry = &fEntries.back();
    }
    entry->shown = true;
    // Every call takes a new stamp, so showing a window again makes it the newest for title
    // lookups and modality.
    entry->shownStamp = fNextStamp++;
    fChanged.notify_all();
}

void WindowRegistry::Hidden(BWindow* window)
{
    std::lock_guard guard(fMutex);
    if (Entry* entry = FindLocked(window))
        entry->shown = false;
    fChanged.notify_all();
}

void WindowRegistry::Retitled(BWindow* window, const char* title)
{
    std::lock_guard guard(fMutex);
    if (Entry* entry = FindLocked(window))
        entry->title = title;
    fChanged.notify_all();
}

void WindowRegistry::Removed(BWindow* window)
{
    std::lock_guard guard(fMutex);
    std::erase_if(fEntries, [window](const Entry& entry) { return entry.window == window; });
    fChanged.notify_all();
}

bool WindowRegistry::IsShown(const char* title)
{
    std::lock_guard guard(fMutex);
    return NewestShownLocked(title) != nullptr;
}

status_t WindowRegistry::WaitUntilShown(const char* title, bigtime_t timeout)
{
    std::unique_lock lock(fMutex);
    bool shown = WaitLocked(lock, timeout, [&] { return NewestShownLocked(title) != nullptr; });
    return shown ? B_OK : B_TIMED_OUT;
}

// A hidden or retitled window counts as gone, and so does a title that was never shown.
status_t WindowRegistry::WaitUntilGone(const char* title, bigtime_t timeout)
{
    std::unique_lock lock(fMutex);
    bool gone = WaitLocked(lock, timeout, [&] { return NewestShownLocked(title) == nullptr; });
    return gone ? B_OK : B_TIMED_OUT;
}

bool WindowRegistry::TakesInput(const BWindow* window)
{
    std::lock_guard guard(fMutex);
    Entry* self = FindLocked(window);
    if (self == nullptr)
        return false;
    // A modal window with stamp 5 blocks a window with stamp 2, but not one with stamp 8, nor
    // itself.
    return std::none_of(fEntries.begin(), fEntries.end(), [self](const Entry& entry) {
        return entry.shown && entry.feel == B_MODAL_APP_WINDOW_FEEL &&
               entry.shownStamp > self->shownStamp;
    });
}

status_t WindowRegistry::RunOnWindow(const char* title, Work work, bigtime_t timeout,
                                     std::vector<std::string>* output)
{
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    std::unique_lock lock(fMutex);
    // The mutex is held from the lookup until the wait, so Removed cannot take the entry out
    // before the message is posted.
    Entry* entry = NewestShownLocked(title);
    if (entry == nullptr)
        return B_NAME_NOT_FOUND;
    int64 id = fNextTask++;
    uint64 serial = entry->serial;
    fTasks[id] = task;
    BMessage message(kMsgAutomation);
    message.AddInt64("task", id);
    status_t status = entry->window->PostMessage(&message);
    if (status == B_OK) {
        bool ended = WaitLocked(lock, timeout, [&] { return task->done || !ExistsLocked(serial); });
        // A finished task is tested first, so work that closed its own window still returns its
        // result.
        status = task->done ? task->result : (ended ? B_NAME_NOT_FOUND : B_TIMED_OUT);
        if (task->done && output != nullptr)
            *output = std::move(task->output);
    }
    // After a timeout, a message that arrives late finds no task and runs nothing. Work already
    // begun keeps its task alive through RunTask's own pointer.
    fTasks.erase(id);
    return status;
}

void WindowRegistry::RunTask(BWindow* window, int64 id)
{
    std::shared_ptr<Task> task;
    {
        std::lock_guard guard(fMutex);
        auto found = fTasks.find(id);
        if (found == fTasks.end())
            return;
        task = found->second;
    }
    std::vector<std::string> output;
    // The mutex is free while the work runs, so the work may call the registry itself.
    status_t result = task->work(window, &output);
    std::lock_guard guard(fMutex);
    task->output = std::move(output);
    task->result = result;
    task->done = true;
    fChanged.notify_all();
}

void WindowRegistry::SetAnswerAlerts(bool on)
{
    std::lock_guard guard(fMutex);
    fAnswerAlerts = on;
}

bool WindowRegistry::AnswersAlerts()
{
    std::lock_guard guard(fMutex);
    return fAnswerAlerts;
}
