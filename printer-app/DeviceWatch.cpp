/*
 * Looks at the devices of stopped printers on a PAPPL timer and keeps their "offline" reason in
 * step with what it finds. Check visits every printer, CheckPrinter decides whether a look is
 * needed, and IsReachable picks the test by the URI's scheme. Nothing is stored between rounds:
 * the reason set on the printer is itself the memory of the last result.
 */
#include "DeviceWatch.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileDevice.h"
#include "UriParts.h"

namespace
{

// In seconds, unlike the connection timeout below, which is in milliseconds.
constexpr int kInterval = 5;
// The watch runs on PAPPL's main loop, which waits for it: a printer that does not answer
// within a second is not there.
constexpr int kConnectTimeout = 1000;
constexpr int kRawPrintPort = 9100;

// A file device is an existing file or folder the server may write in.
bool FileIsReachable(const char* path, std::string* why)
{
    struct stat status;
    const bool there = stat(path, &status) == 0;
    if (there && access(path, S_ISDIR(status.st_mode) ? W_OK | X_OK : W_OK) == 0)
        return true;
    *why = std::string(path) + ": " + strerror(errno);
    return false;
}

// The system's reason a connection to one address fails, or 0 once it is made.
int ConnectError(const addrinfo& address)
{
    // Non-blocking, so that connect returns at once and poll can set the limit on the wait; a
    // blocking connect could hold the main loop far longer.
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0)
        return errno;
    int error = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    // The connection is still being made. The socket turns writable on success and on failure
    // alike, so SO_ERROR has to tell which: it puts 0 or the cause into error.
    if (error == EINPROGRESS) {
        pollfd wait{fd, POLLOUT, 0};
        socklen_t length = sizeof error;
        if (poll(&wait, 1, kConnectTimeout) != 1)
            error = ETIMEDOUT;
        else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
    }
    close(fd);
    return error;
}

// A network printer takes a connection; it is closed again with nothing sent.
bool SocketIsReachable(const UriParts& address, std::string* why)
{
    const std::string port = std::to_string(address.port > 0 ? address.port : kRawPrintPort);
    const std::string where = std::string(address.host) + ":" + port;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (const int error = getaddrinfo(address.host, port.c_str(), &hints, &addresses)) {
        *why = where + ": " + gai_strerror(error);
        return false;
    }
    // Any value but 0 lets the loop start. It ends at the first address that answers; when none
    // does, the last one's error is reported. Each address has its own timeout, so a host with
    // three silent ones takes about three seconds.
    int error = ENOENT;
    for (const addrinfo* candidate = addresses; candidate != nullptr && error != 0;
         candidate = candidate->ai_next)
        error = ConnectError(*candidate);
    freeaddrinfo(addresses);
    if (error == 0)
        return true;
    *why = where + ": " + strerror(error);
    return false;
}

void NoteOnJob(pappl_job_t* job, void* data)
{
    const std::string& why = *static_cast<const std::string*>(data);
    papplJobSetMessage(job, "Waiting for the printer, which cannot be reached: %s.", why.c_str());
}

} // namespace

void DeviceWatch::Install(pappl_system_t* system)
{
    // Check returns true to be called again; false would end the watch.
    papplSystemAddTimerCallback(system, 0, kInterval, Check, nullptr);
}

bool DeviceWatch::IsReachable(const char* uri, std::string* why)
{
    UriParts address;
    // A URI that cannot be taken apart is not reported as unreachable, like the schemes not tested
    // below.
    if (!address.Split(uri))
        return true;
    if (strcmp(address.scheme, "file") == 0)
        return FileDevice::IsAllowed(uri, *why) && FileIsReachable(address.resource, why);
    if (strcmp(address.scheme, "socket") == 0)
        return SocketIsReachable(address, why);
    return true;
}

bool DeviceWatch::Check(pappl_system_t* system, void*)
{
    papplSystemIteratePrinters(system, CheckPrinter, nullptr);
    return true;
}

void DeviceWatch::CheckPrinter(pappl_printer_t* printer, void*)
{
    const bool offline = papplPrinterGetReasons(printer) & PAPPL_PREASON_OFFLINE;
    // A printer that runs again or has no jobs left is not probed, but an offline reason from an
    // earlier round is still taken off, or it would stay for good.
    if (papplPrinterGetState(printer) != IPP_PSTATE_STOPPED ||
        papplPrinterGetNumberOfActiveJobs(printer) == 0) {
        if (offline)
            papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OFFLINE);
        return;
    }
    std::string why;
    if (IsReachable(papplPrinterGetDeviceURI(printer), &why)) {
        if (offline)
            papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OFFLINE);
        return;
    }
    // The warning and the reason come only on the change to offline, which keeps the log from
    // filling every five seconds. The jobs' message below is renewed each round, as the cause may
    // change and new jobs may arrive.
    if (!offline) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_WARN, "The printer cannot be reached: %s.",
                        why.c_str());
        papplPrinterSetReasons(printer, PAPPL_PREASON_OFFLINE, PAPPL_PREASON_NONE);
    }
    papplPrinterIterateActiveJobs(printer, NoteOnJob, &why, 1,
                                  papplPrinterGetNumberOfActiveJobs(printer));
}
