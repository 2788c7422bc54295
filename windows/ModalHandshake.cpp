#include "ModalHandshake.h"

#include <mutex>

#include <Window.h>

struct ModalHandshake::Outcome {
    std::mutex lock;
    bool closed_itself = false;
    bool closing_by_caller = false;
    int32 result = 0;
};

ModalHandshake::ModalHandshake(const char* semaphore_name)
    : done_sem(create_sem(0, semaphore_name)), outcome(std::make_shared<Outcome>())
{
}

ModalHandshake::~ModalHandshake()
{
    delete_sem(done_sem);
}

void ModalHandshake::Finish()
{
    release_sem(done_sem);
}

bool ModalHandshake::CloseRequested(int32 result)
{
    {
        std::lock_guard guard(outcome->lock);
        if (outcome->closing_by_caller)
            return false;
        outcome->closed_itself = true;
        outcome->result = result;
    }
    release_sem(done_sem);
    return true;
}

int32 ModalHandshake::Run(BWindow* window, BPoint where, const int32* result)
{
    // Once shown, the window may close itself at any moment and take this object with it.
    sem_id finished = done_sem;
    std::shared_ptr<Outcome> shared = outcome;

    window->MoveTo(where);
    window->Show();
    while (acquire_sem(finished) == B_INTERRUPTED) {
    }
    {
        std::lock_guard guard(shared->lock);
        if (shared->closed_itself)
            return shared->result;
        shared->closing_by_caller = true;
    }
    window->Lock();
    int32 value = *result;
    window->Quit();
    return value;
}
