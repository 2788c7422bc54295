/*
 * Makes jobs for one printer take turns through an exclusive flock on its directory, tried first
 * without blocking so that a wait can be announced, and dropped when the destructor closes the
 * descriptor.
 */
#include "PrinterLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <Errors.h>

#include "host/terminal/HostMessages.h"

PrinterLock::~PrinterLock()
{
    if (fFd >= 0)
        close(fFd);
}

status_t PrinterLock::Acquire(const std::string& directory, const std::string& printer_name)
{
    // An object holds one lock at most: a further call succeeds without looking at its directory.
    if (fFd >= 0)
        return B_OK;
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return status_from_errno(errno);
    int result = flock(fd, LOCK_EX | LOCK_NB);
    if (result != 0 && errno == EWOULDBLOCK) {
        report_note("waiting for the printer \"%s\": another job is printing on it",
                    printer_name.c_str());
        // A signal may interrupt the wait, which is then taken up again; any other error leaves
        // the loop and is returned below.
        while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
    }
    if (result != 0) {
        status_t status = status_from_errno(errno);
        close(fd);
        return status;
    }
    fFd = fd;
    return B_OK;
}
