/*
 * Turns a transport's failure into one alert line and a status the caller can return. The errno
 * variants build their text and pass it on to Fail, which alone calls report_alert; they then
 * return a status derived from the errno value instead of Fail's B_ERROR.
 */
#include "TransportTarget.h"

#include <cerrno>
#include <cstring>

#include <AlertSink.h>
#include <Errors.h>

namespace
{

// An errno value that maps to B_OK becomes B_ERROR, so a reported failure never returns success.
status_t status_of(int error)
{
    status_t status = status_from_errno(error);
    return status != B_OK ? status : B_ERROR;
}

} // namespace

TransportTarget::TransportTarget(const char* transport, std::string address)
    : fTransport(transport), fAddress(std::move(address))
{
}

status_t TransportTarget::Fail(const std::string& what) const
{
    std::string where = fAddress.empty() ? std::string() : fAddress + ": ";
    report_alert((std::string(fTransport) + " transport: " + where + what).c_str());
    return B_ERROR;
}

status_t TransportTarget::FailWithErrno(const std::string& what, int error) const
{
    Fail(what + ": " + std::strerror(error));
    return status_of(error);
}

status_t TransportTarget::FailToOpen(int error) const
{
    // Opened without blocking, a named pipe with no reader gives ENXIO, as a port whose
    // device is gone does.
    if (error == ENXIO) {
        Fail(std::string("cannot open: ") + std::strerror(error) +
             " (a named pipe that nothing reads, or a port whose device is gone)");
        return status_of(error);
    }
    return FailWithErrno("cannot open", error);
}
