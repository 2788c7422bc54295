#include "ModalHandshake.h"

#include <Window.h>

ModalHandshake::ModalHandshake(const char* semaphore_name) : done_sem(create_sem(0, semaphore_name))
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

// Without a semaphore nothing is waited for: the window closes again at once with the result
// it started with.
int32 ModalHandshake::Run(BWindow* window, BPoint where, const int32* result)
{
    window->MoveTo(where);
    window->Show();
    while (acquire_sem(done_sem) == B_INTERRUPTED) {
    }
    window->Lock();
    int32 value = *result;
    window->Quit();
    return value;
}
