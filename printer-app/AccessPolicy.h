#pragma once

#include <string>
#include <sys/types.h>

#include <pappl/pappl.h>

// Who may administer the printer application, as CUPS allows by default: adding, changing
// and deleting printers, cancelling other users' jobs, shutting down, the web interface's
// settings and the log are for root, the user the server runs as and the members of the
// administrators' group (`-o admin-group=NAME`, lpadmin unless named); printing is for
// everyone. A client on this machine's loopback is known by the kernel's word on its
// socket; any other proves who it is with a user name and password (HTTP Basic, checked
// by PAM's service "stipple-printer-app"), from another host only where
// `-o remote-admin=yes` allows administration from there at all. The local socket is
// reachable only by those who may administer (see InstanceSocket).
class AccessPolicy
{
public:
    // The policy the server's options ask for; false with `error` filled when an option is
    // wrong.
    bool Configure(int num_options, cups_option_t* options, std::string& error);

    // Checks every administrative request of `system`'s clients, and serves its log
    // (`logFile`, "-" for none) to administrators alone.
    void Install(pappl_system_t* system, const std::string& logFile);

    const std::string& AdminGroup() const { return fAdminGroup; }

private:
    static http_status_t Authorize(pappl_client_t* client, const char* group, gid_t groupid,
                                   void* data);
    static bool ServeLog(pappl_client_t* client, void* data);

    http_status_t AuthorizeAdministration(pappl_client_t* client) const;
    http_status_t AuthorizeUser(pappl_client_t* client) const;
    bool IsAdministrator(uid_t uid) const;
    bool IsDeviceAllowed(pappl_client_t* client) const;

    std::string fAdminGroup = "lpadmin";
    bool fRemoteAdmin = false;
    std::string fLogFile;
};
