/*
 * Formats the program's messages as single lines on standard error. Errors and notes share
 * write_line and its prefix, while progress lines carry no prefix and depend on a terminal test
 * made once, when kProgress is initialized.
 */
#include "HostMessages.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

namespace
{

// Standard error, when that is a terminal.
FILE* const kProgress = isatty(STDERR_FILENO) == 1 ? stderr : nullptr;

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
    // Redirecting standard error later does not change this answer.
    if (kProgress == nullptr)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(kProgress, format, args);
    fputc('\n', kProgress);
    fflush(kProgress);
    va_end(args);
}
