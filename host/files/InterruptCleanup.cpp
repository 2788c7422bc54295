/*
 * Keeps a list of file paths under one mutex and unlinks them from a dedicated thread when a
 * signal comes. Since the signals are taken with sigwait and not in a handler, the removal may use
 * locks and containers. CreateFile adds to the list, Forget takes away, and the waiting thread
 * reads it last.
 */
#include "InterruptCleanup.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

std::mutex files_lock;
std::vector<std::string> registered_files;

sigset_t interrupting_signals()
{
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&signals, signal);
    return signals;
}

// Keeps files_lock to the end, so that no file is made after the removal.
[[noreturn]] void remove_files_and_end(int signal)
{
    files_lock.lock();
    for (const std::string& path : registered_files)
        unlink(path.c_str());
    std::signal(signal, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal);
    // The thread inherited the blocked mask, so without this raise would leave the signal pending.
    // The _Exit below is reached only if the signal did not end the process; it gives 130 for
    // SIGINT (2).
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal);
    std::_Exit(128 + signal);
}

void wait_for_interruption()
{
    sigset_t signals = interrupting_signals();
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    remove_files_and_end(signal);
}

} // namespace

void InterruptCleanup::Install()
{
    sigset_t signals = interrupting_signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread(wait_for_interruption).detach();
}

int InterruptCleanup::CreateFile(std::string* path)
{
    std::lock_guard guard(files_lock);
    // mkostemp writes into its argument, so it gets a copy and *path stays unchanged on failure.
    std::vector<char> name(path->begin(), path->end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    *path = name.data();
    registered_files.push_back(*path);
    return fd;
}

void InterruptCleanup::Forget(const std::string& path)
{
    std::lock_guard guard(files_lock);
    auto found = std::find(registered_files.begin(), registered_files.end(), path);
    if (found != registered_files.end())
        registered_files.erase(found);
}
