// The "Network" transport: the address is a NetworkAddress; the bytes go out as a raw TCP stream,
// and the job ends when the printer has closed the connection (FdStream).

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "NetworkAddress.h"
#include "StallTimer.h"
#include "TransportEntry.h"

namespace
{

constexpr std::chrono::milliseconds kConnectTimeout{10000};

// 0 once connected, or the errno value of the failure (ETIMEDOUT when the peer does not
// answer in time).
int wait_until_connected(int fd, const StallTimer& timer)
{
    // An interrupted poll goes round again with the time that is left, since the timer is not
    // restarted.
    for (;;) {
        pollfd poll_fd = {fd, POLLOUT, 0};
        int ready = poll(&poll_fd, 1, timer.RemainingMilliseconds());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        // Once the timer has run out, poll gets a timeout of 0 and this is the result at once,
        // unless the socket is already settled.
        if (ready == 0)
            return ETIMEDOUT;
        // Writable only means that the attempt has ended. Whether it succeeded is in SO_ERROR,
        // which is 0 for a connection and, for example, ECONNREFUSED for a refusal.
        int error = 0;
        socklen_t length = sizeof(error);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }
}

// A connected non-blocking socket, or -1 with the errno value in *error.
int connect_to(const addrinfo* address, const StallTimer& timer, int* error)
{
    // Non-blocking from the start, so that connect returns EINPROGRESS and the wait is bounded by
    // the timer; the stream that later owns the socket relies on it too.
    int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    address->ai_protocol);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    *error = connect(fd, address->ai_addr, address->ai_addrlen) == 0 ? 0 : errno;
    if (*error == EINPROGRESS)
        *error = wait_until_connected(fd, timer);
    if (*error != 0) {
        // The cause is already in *error, so a change of errno by close does no harm.
        close(fd);
        return -1;
    }
    return fd;
}

// Tries the resolved addresses in order until one connects. They share one timer, so several
// silent addresses together take no longer than one, and the error reported is that of the last
// address tried.
int connect_to_any(const addrinfo* addresses, const TransportTarget& target,
                   std::chrono::milliseconds stall_limit)
{
    // The default stall limit of 600 s gives 10 s here, while a limit of 3 s shortens the
    // connecting to 3 s as well.
    const std::chrono::milliseconds limit = std::min(kConnectTimeout, stall_limit);
    StallTimer timer(limit);
    int error = 0;
    int fd = -1;
    for (const addrinfo* candidate = addresses; candidate != nullptr && fd < 0;
         candidate = candidate->ai_next)
        fd = connect_to(candidate, timer, &error);
    if (fd >= 0)
        return fd;
    if (error == ETIMEDOUT)
        target.Fail("cannot connect: timed out: no answer within " + StallTimer::Describe(limit));
    else
        target.FailWithErrno("cannot connect", error);
    return -1;
}

std::string resolver_text(int result)
{
    // EAI_SYSTEM only says that the cause is in errno, so the text is taken from there.
    return result == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(result);
}

int open_connection(const TransportTarget& target, std::chrono::milliseconds stall_limit)
{
    NetworkAddress address;
    if (!NetworkAddress::Parse(target.Address(), &address)) {
        target.Fail("not HOST or HOST:PORT with a port from 1 to 65535 (an IPv6 address with a "
                    "port goes in brackets)");
        return -1;
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port has been checked to be digits, so no service name needs looking up.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    if (int result = getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &addresses);
        result != 0) {
        target.Fail("cannot resolve the name \"" + address.host + "\": " + resolver_text(result));
        return -1;
    }
    int fd = connect_to_any(addresses, target, stall_limit);
    // The list is needed only while connecting, and is released whether or not a socket came of
    // it.
    freeaddrinfo(addresses);
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream("Network", message, open_connection, FdKind::kSocket);
}

extern "C" __attribute__((visibility("default"))) status_t exit_transport()
{
    return close_transport_stream();
}
