// The "File" transport: the address is a file path; the file is created or truncated.

#include <cerrno>
#include <fcntl.h>

#include "TransportEntry.h"

namespace
{

// Not blocking: a FIFO with no reader fails at once instead of stalling the job, and a
// reader that stops is timed by the stream.
int open_file(const TransportTarget& target, std::chrono::milliseconds)
{
    int fd = open(target.Address().c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0)
        target.FailToOpen(errno);
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream("File", message, open_file, FdKind::kFile);
}

extern "C" __attribute__((visibility("default"))) status_t exit_transport()
{
    return close_transport_stream();
}
