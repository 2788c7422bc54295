#include "TransportEntry.h"

#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

#include "TransportAddress.h"

namespace
{

std::mutex stream_lock;
std::unique_ptr<FdStream> open_stream;

} // namespace

namespace
{

BDataIO* open_locked(const BMessage* init_message, OpenAddressFunction open_address, FdKind kind)
{
    if (open_stream != nullptr)
        return nullptr;
    std::string address = transport_address(init_message);
    if (address.empty())
        return nullptr;
    int fd = open_address(address);
    if (fd < 0)
        return nullptr;
    open_stream.reset(new (std::nothrow) FdStream(fd, kind));
    if (open_stream == nullptr)
        close(fd);
    return open_stream.get();
}

} // namespace

// Nothing may be thrown across the add-on's C entry points.
BDataIO* open_transport_stream(const BMessage* init_message, OpenAddressFunction open_address,
                               FdKind kind)
{
    std::lock_guard guard(stream_lock);
    try {
        return open_locked(init_message, open_address, kind);
    } catch (...) {
        return nullptr;
    }
}

void close_transport_stream()
{
    std::lock_guard guard(stream_lock);
    if (open_stream != nullptr)
        open_stream->Close();
    open_stream.reset();
}
