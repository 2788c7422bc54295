#pragma once

#include <string>

#include <SupportDefs.h>

// Where a transport sends the bytes, and how it tells of a failure: one line to the kit's
// alert sink, "NAME transport: ADDRESS: what happened[: the system's reason]". The driver's
// alert says only that the transport failed; a print host that registers a sink for its job
// has the cause there as well.
class TransportTarget
{
public:
    TransportTarget(const char* transport, std::string address);

    const std::string& Address() const { return fAddress; }

    // Each reports the failure and returns B_ERROR, or the status of the errno value.
    status_t Fail(const std::string& what) const;
    status_t FailWithErrno(const std::string& what, int error) const;
    // open(2) failed with error.
    status_t FailToOpen(int error) const;

private:
    const char* fTransport;
    std::string fAddress;
};
