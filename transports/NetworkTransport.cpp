// The "Network" transport: the address is "host:port", port 9100 when absent (an IPv6 host
// goes in brackets when a port follows); the bytes go out as a raw TCP stream.

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TransportEntry.h"

namespace
{

constexpr const char* kDefaultPort = "9100";
constexpr std::chrono::milliseconds kConnectTimeout{10000};

bool is_port(const std::string& text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

bool split_address(const std::string& address, std::string* host, std::string* port)
{
    std::string rest;
    if (address[0] == '[') {
        size_t close = address.find(']');
        if (close == address.npos)
            return false;
        *host = address.substr(1, close - 1);
        rest = address.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return false;
    } else if (address.find(':') != address.rfind(':')) {
        *host = address; // a bare IPv6 address, which cannot carry a port
    } else {
        size_t colon = address.find(':');
        *host = address.substr(0, colon);
        if (colon != address.npos)
            rest = address.substr(colon);
    }
    *port = rest.empty() ? kDefaultPort : rest.substr(1);
    return !host->empty() && is_port(*port);
}

bool wait_until_connected(int fd)
{
    auto deadline = std::chrono::steady_clock::now() + kConnectTimeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd poll_fd = {fd, POLLOUT, 0};
        int ready = poll(&poll_fd, 1, int(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        int error = 0;
        socklen_t length = sizeof(error);
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

int connect_to(const addrinfo* address)
{
    int fd = socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                    address->ai_protocol);
    if (fd < 0)
        return -1;
    bool connected = connect(fd, address->ai_addr, address->ai_addrlen) == 0 ||
                     (errno == EINPROGRESS && wait_until_connected(fd));
    int flags = fcntl(fd, F_GETFL);
    if (!connected || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int open_connection(const std::string& address)
{
    std::string host;
    std::string port;
    if (!split_address(address, &host, &port))
        return -1;
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &addresses) != 0)
        return -1;
    int fd = -1;
    for (const addrinfo* candidate = addresses; candidate != nullptr && fd < 0;
         candidate = candidate->ai_next)
        fd = connect_to(candidate);
    freeaddrinfo(addresses);
    return fd;
}

} // namespace

extern "C" __attribute__((visibility("default"))) BDataIO* init_transport(BMessage* message)
{
    return open_transport_stream(message, open_connection, FdKind::kSocket);
}

extern "C" __attribute__((visibility("default"))) void exit_transport()
{
    close_transport_stream();
}
