// The "Device" transport: the address is a character device, such as a USB or parallel
// printer port, or a named pipe.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TransportEntry.h"

namespace
{

bool is_device(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

// Opened without blocking, so that a port that waits for a carrier or a pipe with no reader
// fails at once; writes block as usual afterwards.
int open_device(const std::string& path)
{
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    int flags = fcntl(fd, F_GETFL);
    if (!is_device(fd) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream(message, open_device, FdKind::kFile);
}

extern "C" __attribute__((visibility("default"))) void exit_transport()
{
    close_transport_stream();
}
