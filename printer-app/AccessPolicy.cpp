/*
 * Decides whether a client may carry out an administrative request, and serves the server's log.
 * Configure reads the options, then Install hands PAPPL two callbacks with the policy's own
 * address as their data, so the object must outlive the system's use of them. Authorize lets
 * printing, queries and work on one's own job through and passes the rest to
 * AuthorizeAdministration, which first settles who the client is and then whether a device named
 * in the request is allowed. HTTP_STATUS_CONTINUE means yes throughout; any other status is a
 * refusal.
 */
#include "AccessPolicy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileDevice.h"
#include "LoopbackPeer.h"

namespace
{

// PAM finds its rules by this name, normally in a file so called under /etc/pam.d, so the name
// here and the installed file must agree.
constexpr const char* kPamService = "stipple-printer-app";

// What PAPPL passes for the group of an administrative check; a printing check passes the
// printer's print group.
constexpr gid_t kAdministrationGroup = static_cast<gid_t>(-1);

struct Credentials {
    std::string user;
    std::string password;
};

// Splits at the first colon, as a password may hold colons itself: "root:a:b" gives the user
// "root" and the password "a:b". An empty user name is refused here, while an empty password is
// left for PAM to judge.
bool BasicCredentials(http_t* http, Credentials& credentials)
{
    const char* field = httpGetField(http, HTTP_FIELD_AUTHORIZATION);
    if (field == nullptr || strncasecmp(field, "Basic ", 6) != 0)
        return false;
    char decoded[512];
    // The length goes in as the room for decoded bytes and comes back as their count. Holding one
    // of the 512 bytes back leaves a place for the terminator even when the buffer is full.
    int length = sizeof(decoded) - 1;
    if (httpDecode64_2(decoded, &length, field + 6) == nullptr)
        return false;
    decoded[length] = '\0';
    const char* colon = strchr(decoded, ':');
    if (colon == nullptr || colon == decoded)
        return false;
    credentials.user.assign(decoded, static_cast<size_t>(colon - decoded));
    credentials.password = colon + 1;
    // A plain memset could be optimised away, as the buffer is not read again.
    explicit_bzero(decoded, sizeof(decoded));
    return true;
}

// PAM's conversation callback: every prompt, echoed or not, is answered with the password that
// came in as data, and other messages keep the null answer calloc gave them. PAM releases the
// array and its strings with free, so they must come from calloc and strdup, not new.
int AnswerPam(int count, const pam_message** messages, pam_response** responses, void* data)
{
    auto* answers = static_cast<pam_response*>(calloc(count, sizeof(pam_response)));
    if (answers == nullptr)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; i++) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON)
            answers[i].resp = strdup(static_cast<const char*>(data));
    }
    *responses = answers;
    return PAM_SUCCESS;
}

bool PamAccepts(const Credentials& credentials)
{
    // The conversation borrows the password's characters, so credentials must stay unchanged until
    // pam_end.
    pam_conv conversation = {AnswerPam, const_cast<char*>(credentials.password.c_str())};
    pam_handle_t* handle = nullptr;
    if (pam_start(kPamService, credentials.user.c_str(), &conversation, &handle) != PAM_SUCCESS)
        return false;
    // The flag makes PAM refuse accounts that have no password set.
    int result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // A right password is not enough: this step turns away accounts that are expired or otherwise
    // barred from logging in.
    if (result == PAM_SUCCESS)
        result = pam_acct_mgmt(handle, PAM_SILENT);
    pam_end(handle, result);
    return result == PAM_SUCCESS;
}

struct User {
    std::string name;
    uid_t uid;
    gid_t gid;
};

// PAPPL's clients are threads of their own: users and groups are looked up reentrantly.
bool FindUser(const char* name, uid_t uid, User& found)
{
    passwd entry;
    passwd* result = nullptr;
    char buffer[4096];
    if (name != nullptr)
        getpwnam_r(name, &entry, buffer, sizeof(buffer), &result);
    else
        getpwuid_r(uid, &entry, buffer, sizeof(buffer), &result);
    // The result is null both when there is no such user and when the lookup failed; either way
    // nobody is found.
    if (result == nullptr)
        return false;
    // The entry's strings lie in the local buffer, so the name is copied before the function
    // returns.
    found = {entry.pw_name, entry.pw_uid, entry.pw_gid};
    return true;
}

// Asks for the user's whole group list instead of reading the group's member list, so that someone
// whose primary group it is counts too. An unknown user or group, or a failed lookup, means no
// membership.
bool IsMember(uid_t uid, const std::string& group)
{
    User user;
    struct group entry;
    struct group* result = nullptr;
    char buffer[16384];
    if (!FindUser(nullptr, uid, user) ||
        getgrnam_r(group.c_str(), &entry, buffer, sizeof(buffer), &result) != 0 ||
        result == nullptr)
        return false;
    int count = 256;
    std::vector<gid_t> groups(count);
    // When the list is too small the call fails and leaves the number needed in count: a user in
    // 300 groups fails with 256 places, and the second call has 300.
    if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0) {
        groups.resize(count);
        if (getgrouplist(user.name.c_str(), user.gid, groups.data(), &count) < 0)
            return false;
    }
    // After success count is the number of groups found; the unused places, which hold gid 0, must
    // go, or they would match a group with that id.
    groups.resize(count);
    for (gid_t gid : groups) {
        if (gid == entry.gr_gid)
            return true;
    }
    return false;
}

// PAPPL checks for an administrator when a client who may not own a job asks about it; what
// anyone may print, anyone may see, as with CUPS.
bool IsQuery(ipp_op_t operation)
{
    switch (operation) {
    case IPP_OP_GET_JOB_ATTRIBUTES:
    case IPP_OP_GET_JOBS:
    case IPP_OP_GET_PRINTER_ATTRIBUTES:
    case IPP_OP_GET_PRINTERS:
    case IPP_OP_GET_SYSTEM_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES:
    case IPP_OP_GET_SUBSCRIPTIONS:
    case IPP_OP_GET_NOTIFICATIONS:
    case IPP_OP_VALIDATE_JOB:
        return true;
    // Anything not listed counts as a change and needs an administrator, including operations
    // added later.
    default:
        return false;
    }
}

// A job's owner may do with it what an administrator may (send its documents, cancel it),
// known as CUPS knows a client that gives no credentials: by the user name it gives.
bool IsOwnJob(pappl_client_t* client)
{
    ipp_t* request = papplClientGetRequest(client);
    pappl_printer_t* printer = papplClientGetPrinter(client);
    ipp_attribute_t* id =
        request != nullptr ? ippFindAttribute(request, "job-id", IPP_TAG_INTEGER) : nullptr;
    if (printer == nullptr || id == nullptr)
        return false;
    pappl_job_t* job = papplPrinterFindJob(printer, ippGetInteger(id, 0));
    const char* requester = papplClientGetUsername(client);
    // The name PAPPL holds for the client comes first; the one in the request is used only when
    // that is missing or empty.
    if (requester == nullptr || *requester == '\0') {
        ipp_attribute_t* name = ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME);
        requester = name != nullptr ? ippGetString(name, 0, nullptr) : nullptr;
    }
    const char* owner = job != nullptr ? papplJobGetUsername(job) : nullptr;
    // A missing name on either side matches nothing, so a job not found is nobody's own.
    return requester != nullptr && owner != nullptr && strcmp(requester, owner) == 0;
}

bool IsYes(const char* value)
{
    return strcmp(value, "yes") == 0 || strcmp(value, "true") == 0 || strcmp(value, "on") == 0;
}

} // namespace

// Stops at the first wrong option, and options read before it keep their effect. The file device
// folder is installed last, once all the options have passed, and is also set when the option is
// absent.
bool AccessPolicy::Configure(int num_options, cups_option_t* options, std::string& error)
{
    if (const char* group = cupsGetOption("admin-group", num_options, options))
        fAdminGroup = group;
    if (const char* remote = cupsGetOption("remote-admin", num_options, options)) {
        if (!IsYes(remote) && strcmp(remote, "no") != 0 && strcmp(remote, "false") != 0 &&
            strcmp(remote, "off") != 0) {
            error = std::string("remote-admin is yes or no, not ") + remote;
            return false;
        }
        fRemoteAdmin = IsYes(remote);
    }
    const char* folder = cupsGetOption("file-device-folder", num_options, options);
    if (folder != nullptr) {
        struct stat status;
        if (folder[0] != '/' || stat(folder, &status) != 0 || !S_ISDIR(status.st_mode)) {
            error = std::string("file-device-folder ") + folder + " is not the path of a folder";
            return false;
        }
    }
    FileDevice::Install(folder != nullptr ? folder : "");
    return true;
}

void AccessPolicy::Install(pappl_system_t* system, const std::string& logFile)
{
    fLogFile = logFile;
    papplSystemSetAuthCallback(system, "Basic", Authorize, this);
    papplSystemAddResourceCallback(system, "/logfile.txt", "text/plain", ServeLog, this);
}

// The static entry PAPPL calls, with the policy in data. The cheap group test comes first, so a
// printing check ends without a look at the request.
http_status_t AccessPolicy::Authorize(pappl_client_t* client, const char*, gid_t groupid,
                                      void* data)
{
    if (groupid != kAdministrationGroup || IsQuery(papplClientGetOperation(client)) ||
        IsOwnJob(client))
        return HTTP_STATUS_CONTINUE;
    return static_cast<AccessPolicy*>(data)->AuthorizeAdministration(client);
}

http_status_t AccessPolicy::AuthorizeAdministration(pappl_client_t* client) const
{
    const http_status_t status = AuthorizeUser(client);
    if (status != HTTP_STATUS_CONTINUE) {
        const ipp_op_t operation = papplClientGetOperation(client);
        papplLogClient(client, PAPPL_LOGLEVEL_WARN, "%s refused: %s.",
                       operation != IPP_OP_CUPS_NONE ? ippOpString(operation)
                                                     : papplClientGetURI(client),
                       status == HTTP_STATUS_FORBIDDEN ? "not an administrator here"
                                                       : "no credentials of an administrator");
        return status;
    }
    // The device is checked only for a proven administrator, so others learn nothing from it about
    // which devices are allowed.
    return IsDeviceAllowed(client) ? HTTP_STATUS_CONTINUE : HTTP_STATUS_FORBIDDEN;
}

// Unauthorized asks the client for a user name and password, while forbidden tells it that asking
// again will not help. A remote client is therefore forbidden before its credentials are read when
// remote administration is off.
http_status_t AccessPolicy::AuthorizeUser(pappl_client_t* client) const
{
    http_t* http = papplClientGetHTTP(client);
    const bool loopback = LoopbackPeer::IsLoopback(http);
    if (!loopback && !fRemoteAdmin)
        return HTTP_STATUS_FORBIDDEN;
    if (loopback) {
        User user;
        // A local user who is no administrator is not refused here but falls through to the
        // password check, and can still give an administrator's credentials.
        if (const auto owner = LoopbackPeer::Owner(http); owner && IsAdministrator(*owner)) {
            if (FindUser(nullptr, *owner, user))
                papplClientSetUsername(client, user.name.c_str());
            return HTTP_STATUS_CONTINUE;
        }
    }
    Credentials credentials;
    if (!BasicCredentials(http, credentials) || !PamAccepts(credentials))
        return HTTP_STATUS_UNAUTHORIZED;
    User user;
    // The uid passed is unused, since the lookup goes by name.
    if (!FindUser(credentials.user.c_str(), 0, user) || !IsAdministrator(user.uid))
        return HTTP_STATUS_FORBIDDEN;
    papplClientSetUsername(client, credentials.user.c_str());
    return HTTP_STATUS_CONTINUE;
}

bool AccessPolicy::IsAdministrator(uid_t uid) const
{
    // Root and the server's own user are accepted before any group lookup, so they keep access
    // even if the group does not exist.
    return uid == 0 || uid == geteuid() || IsMember(uid, fAdminGroup);
}

// Create-Printer is refused a device the printer could not open, with the reason in the log.
bool AccessPolicy::IsDeviceAllowed(pappl_client_t* client) const
{
    ipp_t* request = papplClientGetRequest(client);
    if (request == nullptr || papplClientGetOperation(client) != IPP_OP_CREATE_PRINTER)
        return true;
    ipp_attribute_t* device = ippFindAttribute(request, "smi55357-device-uri", IPP_TAG_URI);
    std::string why;
    // A request that names no device in this attribute passes here.
    if (device == nullptr || FileDevice::IsAllowed(ippGetString(device, 0, nullptr), why))
        return true;
    papplLogClient(client, PAPPL_LOGLEVEL_ERROR, "Create-Printer refused: %s.", why.c_str());
    return false;
}

bool AccessPolicy::ServeLog(pappl_client_t* client, void* data)
{
    const auto* policy = static_cast<AccessPolicy*>(data);
    // The log bypasses Authorize and its exceptions for queries and job owners, so this call is
    // what guards it.
    const http_status_t status = policy->AuthorizeAdministration(client);
    if (status != HTTP_STATUS_CONTINUE)
        return papplClientRespond(client, status, nullptr, nullptr, 0, 0);
    std::unique_ptr<FILE, int (*)(FILE*)> log(
        policy->fLogFile == "-" ? nullptr : fopen(policy->fLogFile.c_str(), "r"), fclose);
    if (log == nullptr)
        return papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
    // The length of 0 stands for one not known yet: the body goes out in chunks, as the log may
    // grow while it is read.
    if (!papplClientRespond(client, HTTP_STATUS_OK, nullptr, "text/plain", 0, 0))
        return false;
    http_t* http = papplClientGetHTTP(client);
    char buffer[16384];
    size_t length;
    while ((length = fread(buffer, 1, sizeof(buffer), log.get())) > 0) {
        if (httpWrite2(http, buffer, length) < 0)
            return false;
    }
    // An empty write sends the last chunk, without which the client would go on waiting for more.
    httpWrite2(http, "", 0);
    return true;
}
