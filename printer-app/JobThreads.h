#pragma once

#include <pappl/pappl.h>

// PAPPL 1.3.1 starts a thread for a printer's next pending job whenever a client has sent a
// job's last document and whenever a job ends, and the new thread marks the printer busy only
// once it runs: a check in between starts a second thread for the same job, and the threads
// share the printer's one device, the first to finish closing it under the other. The
// program's own pthread_create (in JobThreadStart.cpp) hands every thread to Start(): a job's
// first thread runs with its printer's jobs taken one at a time, a job's later threads end
// at once, and every other thread is left as it is. The threads PAPPL makes for a job are
// known by their argument, the job, which the system's event callback registers.
class JobThreads
{
public:
    using Routine = void* (*)(void*);
    using Create = int (*)(pthread_t*, const pthread_attr_t*, Routine, void*);
    // Where a registered job comes from: a client, or the state saved before a restart.
    enum class Origin { kSubmitted, kRestored };

    // A job just made, or one restored from the state, that has not run yet.
    static void Register(pappl_printer_t* printer, pappl_job_t* job, Origin origin);
    // Every active job of the system's printers, at start-up.
    static void RegisterRestored(pappl_system_t* system);
    // Forgets what a job event or a printer's deletion makes stale.
    static void Event(pappl_printer_t* printer, pappl_job_t* job, pappl_event_t event);
    // Creates the thread with `create`, the next pthread_create, as the rules above say.
    static int Start(Create create, pthread_t* thread, const pthread_attr_t* attributes,
                     Routine routine, void* argument);
};
