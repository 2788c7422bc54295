// The "File" transport: the address is a file path; the file is created or truncated.

#include <fcntl.h>
#include <unistd.h>

#include "TransportEntry.h"

namespace
{

// Not blocking on open: a FIFO with no reader fails instead of stalling the job.
int open_file(const std::string& path)
{
    int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream(message, open_file, FdKind::kFile);
}

extern "C" __attribute__((visibility("default"))) void exit_transport()
{
    close_transport_stream();
}
