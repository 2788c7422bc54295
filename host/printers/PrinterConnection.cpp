/*
 * Checks a transport and address pair before it is stored. Make fills in a default address,
 * applies the limits shared by all transports, then hands over to the one check that fits the
 * transport. Of the three, only the file check rewrites the address; the others accept or refuse
 * it as given. Each refusal leaves a message in *reason.
 */
#include "PrinterConnection.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "PrinterDirectory.h"
#include "transports/NetworkAddress.h"

namespace
{

bool has_control_characters(const std::string& text)
{
    // The cast makes bytes of 0x80 and above, as in UTF-8 names, compare as large values; as a
    // signed char they would be negative and count as control characters.
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x20; });
}

std::string absolute_path(const std::string& path)
{
    if (path[0] == '/')
        return path;
    char directory[PATH_MAX];
    // An empty result stands for failure, which check_file reports.
    if (getcwd(directory, sizeof(directory)) == nullptr)
        return "";
    return std::string(directory) + "/" + path;
}

bool check_file(const std::string& address, std::string* normalized, std::string* reason)
{
    std::string path = absolute_path(address);
    if (path.empty()) {
        *reason = "cannot make the path " + address + " absolute";
        return false;
    }
    struct stat st;
    // A path that does not exist yet is fine, as the output may still have to be made; only its
    // directory must be there.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        *reason = path + " is a directory";
        return false;
    }
    // "/tmp/a/out.bj" gives "/tmp/a". "/out.bj" gives an empty string, which means the root and
    // needs no check.
    std::string directory = path.substr(0, path.rfind('/'));
    if (!directory.empty() && (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        *reason = "there is no directory " + directory;
        return false;
    }
    *normalized = path;
    // Make passes the same string as address and *normalized, so the result is written last, when
    // address is no longer needed.
    return true;
}

bool check_device(const std::string& address, std::string* reason)
{
    // rfind from position 0 tests the start only, so "/tmp/dev/lp0" is refused, and so is
    // "/dev/../tmp/x".
    if (address.rfind("/dev/", 0) != 0 || address.find("/../") != std::string::npos) {
        *reason = "a device address is a path under /dev, such as /dev/usb/lp0";
        return false;
    }
    return true;
}

bool check_network(const std::string& address, std::string* reason)
{
    NetworkAddress parsed;
    if (NetworkAddress::Parse(address, &parsed))
        return true;
    *reason = "a network address is HOST or HOST:PORT, such as printer.local:9100 (an IPv6 "
              "address with a port goes in brackets)";
    return false;
}

} // namespace

bool PrinterConnection::Make(const std::string& transport, const std::string& address,
                             const std::string& printerPath, PrinterConnection* connection,
                             std::string* reason)
{
    std::string value = address;
    if (value.empty() && transport == "File")
        value = printerPath + "/" + PrinterDirectory::kDefaultOutput;
    else if (value.empty() && transport == "Device")
        value = "/dev/usb/lp0";
    // Reached with an empty value by Network and also by an unknown transport, which then gets
    // this message rather than the one below.
    if (value.empty()) {
        *reason = "the " + transport + " transport needs an address (--address)";
        return false;
    }
    if (has_control_characters(value) || value.size() > 500) {
        *reason = "the address holds control characters or is too long";
        return false;
    }
    bool valid = false;
    if (transport == "File")
        valid = check_file(value, &value, reason);
    else if (transport == "Device")
        valid = check_device(value, reason);
    else if (transport == "Network")
        valid = check_network(value, reason);
    else
        *reason = "unknown transport " + transport + "; the transports are File, Device, Network";
    if (!valid)
        return false;
    // Set only after every check passed, so a failure leaves *connection as it was.
    connection->fTransport = transport;
    connection->fAddress = value;
    return true;
}
