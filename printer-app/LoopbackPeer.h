#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

#include <cups/http.h>

// Who is at the other end of a client's connection when it comes over TCP from this
// machine's loopback: the kernel's table of TCP sockets names the owner of the client's end,
// as peer credentials name it on a local socket.
class LoopbackPeer
{
public:
    // Whether the connection comes from a loopback address.
    static bool IsLoopback(http_t* http);

    // The user owning the client's socket; none for a connection from elsewhere, or when the
    // kernel does not say.
    static std::optional<uid_t> Owner(http_t* http);
};
