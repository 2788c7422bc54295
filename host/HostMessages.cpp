/*
 * Prints one-line messages on standard error: errors with a "stipple: " prefix wherever it leads,
 * progress without a prefix and only when it is a terminal.
 */
#include "HostMessages.h"

#include <cstdarg>
#include <cstdio>
#include <unistd.h>

void report_error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("stipple: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
}

void report_progress(const char* format, ...)
{
    static const bool toTerminal = isatty(STDERR_FILENO) == 1;
    if (!toTerminal)
        return;
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
}
