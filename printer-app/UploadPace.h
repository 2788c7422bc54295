#pragma once

#include <cups/cups.h>

// How long a request's body may keep the application waiting: a client must send its
// document at 1 KiB a second on average, counting only the time spent waiting for its bytes,
// after the first 30 seconds. PAPPL 1.3.1 waits a minute for each next byte and no longer
// in all, so a client sending a byte every 59 seconds held a raster job, which PAPPL prints
// on the printer's thread as it reads it, and so the printer, for ever. The program's own
// httpRead2 (HttpRead.cpp) asks before each read; a body that falls behind ends in a read
// error, which fails its job as a body cut short does.
class UploadPace
{
public:
    // Waits until the request has bytes to read; false once the client has fallen behind.
    static bool WaitForBytes(http_t* http);
    // Counts what the read returned; 0 ends the body.
    static void Note(http_t* http, ssize_t bytes);
};
