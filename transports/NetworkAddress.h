#pragma once

#include <string>

// The address of a network printer, as the Network transport takes it: HOST or HOST:PORT
// for a name or an IPv4 address, [IPV6] or [IPV6]:PORT, or a bare IPv6 address, which cannot
// carry a port. The port is 1 to 65535, 9100 when left out. A name is letters, digits, '.',
// '-' and '_'; an IPv6 address hexadecimal digits, ':' and '.'.
struct NetworkAddress {
    static constexpr const char* kDefaultPort = "9100";

    // False, with *parsed left as it was, for anything else.
    static bool Parse(const std::string& address, NetworkAddress* parsed);

    std::string host;
    std::string port;
};
