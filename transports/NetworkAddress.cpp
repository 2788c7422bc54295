/*
 * Splits a printer address into host and port by its brackets and colons, then checks each part by
 * its characters. No name is looked up here, and the caller's result is written only once both
 * parts have passed.
 */
#include "NetworkAddress.h"

#include <algorithm>
#include <cctype>

namespace
{

bool is_port(const std::string& text)
{
    // Digits alone rule out the sign and spaces that std::stoi would accept, and five of them at
    // most keep it from overflowing.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
        return false;
    const int port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

bool is_name(const std::string& host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    });
}

bool is_ipv6(const std::string& host)
{
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
    });
}

} // namespace

bool NetworkAddress::Parse(const std::string& address, NetworkAddress* parsed)
{
    NetworkAddress result;
    std::string rest;
    bool valid_host = false;
    if (!address.empty() && address[0] == '[') {
        const size_t close = address.find(']');
        if (close == address.npos)
            return false;
        result.host = address.substr(1, close - 1);
        rest = address.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return false;
        valid_host = is_ipv6(result.host);
    } else if (address.find(':') != address.rfind(':')) {
        // Two colons or more without brackets make the whole text the host, so "::1" gets the
        // default port.
        result.host = address;
        valid_host = is_ipv6(result.host);
    } else {
        const size_t colon = address.find(':');
        result.host = address.substr(0, colon);
        if (colon != address.npos)
            rest = address.substr(colon);
        valid_host = is_name(result.host);
    }
    // A non-empty rest starts with its colon. "printer:" therefore gives an empty port, which
    // is_port refuses, and not the default.
    result.port = rest.empty() ? kDefaultPort : rest.substr(1);
    if (!valid_host || !is_port(result.port))
        return false;
    *parsed = std::move(result);
    return true;
}
