/*
 * Finds which local user holds the other end of a loopback TCP connection. Both ends of the
 * server's socket are read from the system, written as the kernel's table writes them, and
 * compared as text with each row until one matches. Anything that fails on the way gives no owner
 * rather than a guess.
 */
#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace
{

struct Endpoint {
    sockaddr_storage address;
    // The socket calls read this as the room available and overwrite it with the size used, so
    // each call needs a fresh Endpoint.
    socklen_t length = sizeof(sockaddr_storage);
};

bool IsLoopbackAddress(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(in.sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6) {
        const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr) && in6.sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

bool Peer(http_t* http, Endpoint& peer)
{
    const int fd = httpGetFd(http);
    return fd >= 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer.address), &peer.length) == 0;
}

// An address as /proc/net/tcp and tcp6 write it: the address's bytes in 32-bit words of the
// machine's byte order, in hexadecimal, then the port.
std::string TableAddress(const sockaddr_storage& address)
{
    char text[64];
    if (address.ss_family == AF_INET) {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        snprintf(text, sizeof(text), "%08X:%04X", in.sin_addr.s_addr, ntohs(in.sin_port));
        return text;
    }
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    uint32_t words[4];
    memcpy(words, &in6.sin6_addr, sizeof(words));
    snprintf(text, sizeof(text), "%08X%08X%08X%08X:%04X", words[0], words[1], words[2], words[3],
             ntohs(in6.sin6_port));
    return text;
}

// The owner of the socket whose local end is `local` and remote end `remote`.
std::optional<uid_t> TableOwner(const char* table, const std::string& local,
                                const std::string& remote)
{
    FILE* file = fopen(table, "r");
    if (file == nullptr)
        return std::nullopt;
    std::optional<uid_t> owner;
    char line[512];
    while (!owner && fgets(line, sizeof(line), file) != nullptr) {
        char localText[64], remoteText[64];
        unsigned state, uid;
        // Starred fields are skipped and not counted, so 4 means both addresses, the state and the
        // user were read. The table's heading fails at its first field and is passed over.
        if (sscanf(line, " %*u: %63s %63s %x %*s %*s %*s %u", localText, remoteText, &state,
                   &uid) == 4 &&
            local == localText && remote == remoteText)
            owner = uid;
    }
    fclose(file);
    return owner;
}

} // namespace

bool LoopbackPeer::IsLoopback(http_t* http)
{
    Endpoint peer;
    return Peer(http, peer) && IsLoopbackAddress(peer.address);
}

std::optional<uid_t> LoopbackPeer::Owner(http_t* http)
{
    Endpoint peer, self;
    if (!Peer(http, peer) || !IsLoopbackAddress(peer.address) ||
        getsockname(httpGetFd(http), reinterpret_cast<sockaddr*>(&self.address), &self.length) != 0)
        return std::nullopt;
    // The client's end is in the table as its own socket, with the server's end as remote.
    const char* table = peer.address.ss_family == AF_INET ? "/proc/net/tcp" : "/proc/net/tcp6";
    return TableOwner(table, TableAddress(peer.address), TableAddress(self.address));
}
