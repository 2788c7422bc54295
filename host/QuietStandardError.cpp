/*
 * Swaps descriptor 2 and later restores it from a duplicate, flushing stderr before each switch so
 * that buffered text still goes where it was written for.
 */
#include "QuietStandardError.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

QuietStandardError::QuietStandardError()
{
    fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    fSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fSaved >= 0)
        dup2(null, STDERR_FILENO);
    close(null);
}

QuietStandardError::~QuietStandardError()
{
    if (fSaved < 0)
        return;
    fflush(stderr);
    dup2(fSaved, STDERR_FILENO);
    close(fSaved);
}
