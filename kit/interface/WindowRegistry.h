#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <InterfaceDefs.h>
#include <OS.h>

class BMessage;
class BWindow;

// The windows on show, for the automation interface and for modality, and the automation
// tasks that are on their way to a window's thread. Usable from any thread.
class WindowRegistry
{
public:
    // Runs on the window's thread. What it reports goes into output, which belongs to the
    // task, never to the thread that waits: that one may have given up waiting.
    using Work = std::function<status_t(BWindow* window, std::vector<std::string>* output)>;

    static WindowRegistry& Get();

    void Shown(BWindow* window, const char* title, window_feel feel);
    void Hidden(BWindow* window);
    void Retitled(BWindow* window, const char* title);
    void Removed(BWindow* window);

    bool IsShown(const char* title);
    status_t WaitUntilShown(const char* title, bigtime_t timeout);
    status_t WaitUntilGone(const char* title, bigtime_t timeout);
    // A modal window shown later than this one takes the user's input instead.
    bool TakesInput(const BWindow* window);

    // Runs work on the thread of the most recently shown window with the title, holding the
    // window's lock, and returns its result: B_NAME_NOT_FOUND when there is no such window or
    // it closed first, B_TIMED_OUT when its thread is busy for longer than the timeout.
    status_t RunOnWindow(const char* title, Work work, bigtime_t timeout,
                         std::vector<std::string>* output = nullptr);
    // Called by the window when the task's message reaches it.
    void RunTask(BWindow* window, int64 task);

    // Whether alerts answer themselves, for programs that run with nobody at the screen.
    void SetAnswerAlerts(bool on);
    bool AnswersAlerts();

private:
    struct Entry {
        BWindow* window;
        uint64 serial;
        std::string title;
        window_feel feel;
        bool shown;
        uint64 shownStamp;
    };
    struct Task {
        Work work;
        std::vector<std::string> output;
        bool done = false;
        status_t result = B_ERROR;
    };

    Entry* FindLocked(const BWindow* window);
    Entry* NewestShownLocked(const char* title);
    bool ExistsLocked(uint64 serial) const;
    bool WaitLocked(std::unique_lock<std::mutex>& lock, bigtime_t timeout,
                    const std::function<bool()>& until);

    std::mutex fMutex;
    std::condition_variable fChanged;
    std::vector<Entry> fEntries;
    std::map<int64, std::shared_ptr<Task>> fTasks;
    uint64 fNextSerial = 1;
    uint64 fNextStamp = 1;
    int64 fNextTask = 1;
    bool fAnswerAlerts = false;
};
