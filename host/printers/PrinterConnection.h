#pragma once

#include <string>

// How a printer is reached: the transport add-on and the address it sends the bytes to, as
// the "transport" and "transport_address" attributes hold them.
class PrinterConnection
{
public:
    // The transports the host knows how to set up.
    static constexpr const char* kTransports[] = {"File", "Device", "Network"};

    // Checks the transport and the address a user gave and puts the address in the form the
    // transport reads: a file's path made absolute, a device under /dev, HOST[:PORT] for
    // the network. An empty address takes the transport's default: "output.bj" in the
    // printer's spool directory, /dev/usb/lp0; the network has none. On failure *reason
    // says why.
    static bool Make(const std::string& transport, const std::string& address,
                     const std::string& printerPath, PrinterConnection* connection,
                     std::string* reason);

    const std::string& Transport() const { return fTransport; }
    const std::string& Address() const { return fAddress; }

private:
    std::string fTransport;
    std::string fAddress;
};
