/*
 * Keeps the one open stream of the add-on behind a mutex. Opening reads the address and the stall
 * limit, has the add-on's own function open the descriptor, and hands that to a new stream;
 * closing takes the stream's final status and deletes it.
 */
#include "TransportEntry.h"

#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

#include "StallTimer.h"
#include "TransportAddress.h"

namespace
{

std::mutex stream_lock;
std::unique_ptr<FdStream> open_stream;

BDataIO* open_locked(const char* transport, const BMessage* init_message,
                     OpenAddressFunction open_address, FdKind kind)
{
    // Built before the checks, so that each refusal below can be reported with the address.
    TransportTarget target(transport, transport_address(init_message));
    if (open_stream != nullptr) {
        target.Fail("another job of this process is printing through the transport");
        return nullptr;
    }
    if (target.Address().empty()) {
        target.Fail("the printer has no usable \"transport_address\" (missing, empty or longer "
                    "than a path)");
        return nullptr;
    }
    std::chrono::milliseconds stall_limit;
    std::string reason;
    if (StallTimer::ReadLimit(&stall_limit, &reason) != B_OK) {
        target.Fail(reason);
        return nullptr;
    }
    int fd = open_address(target, stall_limit);
    if (fd < 0)
        return nullptr;
    // The stream stays owned here; the caller gets a borrowed pointer that is valid until
    // close_transport_stream.
    open_stream.reset(new (std::nothrow) FdStream(fd, kind, target, stall_limit));
    if (open_stream == nullptr) {
        // No stream took over the descriptor, so it has to be closed by hand.
        close(fd);
        target.Fail("out of memory");
    }
    return open_stream.get();
}

} // namespace

// Nothing may be thrown across the add-on's C entry points.
BDataIO* open_transport_stream(const char* transport, const BMessage* init_message,
                               OpenAddressFunction open_address, FdKind kind)
{
    // Held while connecting too, so a second caller waits and then finds the stream open.
    std::lock_guard guard(stream_lock);
    try {
        return open_locked(transport, init_message, open_address, kind);
    } catch (...) {
        return nullptr;
    }
}

status_t close_transport_stream()
{
    std::lock_guard guard(stream_lock);
    // Closed explicitly because the destructor could not return the status.
    status_t status = open_stream != nullptr ? open_stream->Close() : B_OK;
    open_stream.reset();
    return status;
}
