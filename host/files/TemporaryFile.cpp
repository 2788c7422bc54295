/*
 * Ties a file on disk to an object through its open, locked descriptor. A valid fFd means the file
 * is still this object's to delete; RenameTo and Remove both end that by closing it and setting
 * -1. Names are registered with InterruptCleanup for the same span.
 */
#include "TemporaryFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>

#include "InterruptCleanup.h"

namespace
{

// What mkstemp(3) replaces by characters of its own.
constexpr const char* kUniqueCharacters = "XXXXXX";
constexpr size_t kUniqueLength = 6;
// Far longer than a file stays unlocked after it is made.
constexpr time_t kYoungestAbandonedSeconds = 10;

} // namespace

TemporaryFile::TemporaryFile(const std::string& prefix) : fPath(prefix + kUniqueCharacters)
{
    fFd = InterruptCleanup::CreateFile(&fPath);
    if (fFd < 0 || flock(fFd, LOCK_EX | LOCK_NB) != 0) {
        // errno is read before Remove, whose own calls could change it.
        fStatus = status_from_errno(errno);
        Remove();
    }
}

TemporaryFile::~TemporaryFile()
{
    Remove();
}

status_t TemporaryFile::RenameTo(const std::string& path)
{
    if (fStatus != B_OK)
        return fStatus;
    // Made private to the user, put in place as any new file would be.
    mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 the mode becomes 0666 & ~022 = 0644. If either call fails, the file
    // keeps its temporary name and the destructor removes it.
    if (fchmod(fFd, 0666 & ~mask) != 0 || rename(fPath.c_str(), path.c_str()) != 0)
        return status_from_errno(errno);
    InterruptCleanup::Forget(fPath);
    fPath = path;
    close(fFd);
    fFd = -1;
    return B_OK;
}

void TemporaryFile::Remove()
{
    if (fFd < 0)
        return;
    // Unlinked before the lock is given up, so no other process finds the name unlocked.
    unlink(fPath.c_str());
    InterruptCleanup::Forget(fPath);
    close(fFd);
    fFd = -1;
}

bool TemporaryFile::IsNameOf(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + kUniqueLength &&
           name.compare(0, prefix.size(), prefix) == 0;
}

bool TemporaryFile::IsAbandoned(int directory, const char* name)
{
    // O_NONBLOCK keeps a FIFO from holding up the open, and O_NOFOLLOW refuses a symbolic link.
    int fd = openat(directory, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool abandoned = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     time(nullptr) - st.st_mtime >= kYoungestAbandonedSeconds &&
                     flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Closing also drops the lock just taken as a test.
    close(fd);
    return abandoned;
}
