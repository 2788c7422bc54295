/*
 * Prints errors and notes as prefixed lines on stderr, and progress on a duplicate of the
 * terminal's descriptor. The duplicate is made during static initialisation, so redirecting
 * standard error later does not affect it.
 */
#include "HostMessages.h"

#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{

// Standard error as the program found it, when that is a terminal.
FILE* progress_stream()
{
    static FILE* const stream = [] {
        if (isatty(STDERR_FILENO) != 1)
            return static_cast<FILE*>(nullptr);
        // Close-on-exec keeps the duplicate out of programs the process executes. If duplicating
        // fails, the stream is null and progress stays off, as it does without a terminal.
        int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        return fd < 0 ? nullptr : fdopen(fd, "w");
    }();
    return stream;
}

// Taken at start-up, before anything redirects standard error.
FILE* const kProgress = progress_stream();

void write_line(const char* format, va_list args)
{
    fputs("stipple: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
}

} // namespace

void report_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(format, args);
    va_end(args);
}

void report_note(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(format, args);
    va_end(args);
}

bool progress_is_shown()
{
    return kProgress != nullptr;
}

void report_progress(const char* format, ...)
{
    if (kProgress == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(kProgress, format, args);
    fputc('\n', kProgress);
    // Flushed at each line, so that it shows at once however the new stream is buffered.
    fflush(kProgress);
    va_end(args);
}
