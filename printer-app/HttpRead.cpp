// PAPPL 1.3.1 reads a job's document from the request until CUPS's httpRead2 returns 0, and
// takes that for the document's end. But httpRead2 returns 0 too when the client's
// connection ends before the body does (a chunked body without its last chunk, fewer bytes
// than the Content-Length), with the connection's error set: PAPPL then prints a document
// cut short as a whole job. The program's own httpRead2 stands in front of CUPS's, for PAPPL
// as for every caller in the process, and turns such an end into the read error it is: PAPPL
// then refuses a job it spools ("Unable to read print file."), and the raster callbacks,
// told by UploadEnd, abort a raster job PAPPL prints as it reads it.
#include <cerrno>
#include <dlfcn.h>

#include <cups/cups.h>

#include "UploadEnd.h"
#include "UploadPace.h"

namespace
{

using ReadFunction = ssize_t (*)(http_t*, char*, size_t);

ReadFunction CupsRead()
{
    static const auto read = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "httpRead2"));
    return read;
}

} // namespace

extern "C" ssize_t httpRead2(http_t* http, char* buffer, size_t length)
{
    const ReadFunction read = CupsRead();
    if (read == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    // A body read to its end (the last chunk or its Content-Length) has nothing more to wait
    // for: CUPS answers such a read without the socket, on which the client sends nothing
    // until it has its answer.
    const http_state_t state = httpGetState(http);
    const bool receiving = state == HTTP_STATE_POST_RECV || state == HTTP_STATE_PUT_RECV;
    if (length > 0 && receiving && !UploadPace::WaitForBytes(http)) {
        UploadEnd::NoteBrokenOff();
        errno = ETIMEDOUT;
        return -1;
    }
    const ssize_t bytes = read(http, buffer, length);
    UploadPace::Note(http, bytes);
    if (bytes == 0 && length > 0 && httpError(http) != 0) {
        UploadEnd::NoteBrokenOff();
        errno = httpError(http);
        return -1;
    }
    return bytes;
}
