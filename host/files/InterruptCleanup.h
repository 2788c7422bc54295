#pragma once

#include <string>

// Removes the host's temporary files when the process is interrupted. SIGINT, SIGTERM and
// SIGHUP are taken by a thread of their own, which removes every file still registered and
// then ends the process with the same signal, so that a shell sees the interruption as
// usual. Files are made and registered in one step, so none is made that an interruption
// would miss.
class InterruptCleanup
{
public:
    // Blocks the three signals for the process and starts the thread that waits for them.
    // Called first in main, before any other thread starts, so that every thread inherits
    // the blocked signals.
    static void Install();

    // mkstemp(3) on *path (its last six characters "XXXXXX"), the file registered for
    // removal: the open descriptor, or -1 with errno set.
    static int CreateFile(std::string* path);
    // The file is no longer the cleanup's to remove: it was removed or renamed.
    static void Forget(const std::string& path);
};
