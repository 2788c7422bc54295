// The "Device" transport: the address is a character device, such as a USB or parallel
// printer port, or a named pipe.

#include <cerrno>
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

// Not blocking, so that a port that waits for a carrier or a pipe with no reader fails at
// once; a printer that stops taking data is timed by the stream.
int open_device(const TransportTarget& target, std::chrono::milliseconds)
{
    int fd = open(target.Address().c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        target.FailToOpen(errno);
        return -1;
    }
    if (!is_device(fd)) {
        close(fd);
        target.Fail("not a printer port: neither a character device nor a named pipe");
        return -1;
    }
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream("Device", message, open_device, FdKind::kFile);
}

extern "C" __attribute__((visibility("default"))) status_t exit_transport()
{
    return close_transport_stream();
}
