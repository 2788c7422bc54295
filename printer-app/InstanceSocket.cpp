#include "InstanceSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string SocketFolder(const std::string& state)
{
    return state + "/socket";
}

// The value of `-o NAME=VALUE` or `-oNAME=VALUE` on a command line; empty when absent.
std::string OptionOf(int argc, char* argv[], const std::string& name)
{
    const std::string prefix = name + "=";
    std::string value;
    for (int i = 1; i < argc; i++) {
        const char* option = nullptr;
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            option = argv[++i];
        else if (strncmp(argv[i], "-o", 2) == 0)
            option = argv[i] + 2;
        if (option != nullptr && strncmp(option, prefix.c_str(), prefix.size()) == 0)
            value = option + prefix.size();
    }
    return value;
}

} // namespace

void InstanceSocket::Select(int argc, char* argv[], const std::string& defaultState)
{
    const std::string state = OptionOf(argc, argv, "state-directory");
    // PAPPL's main loop names its socket after $SNAP_COMMON when it is set.
    setenv("SNAP_COMMON", SocketFolder(state.empty() ? defaultState : state).c_str(), 1);
}

bool InstanceSocket::Prepare(const std::string& state, const std::string& adminGroup,
                             std::string& error)
{
    const std::string folder = SocketFolder(state);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    struct stat status;
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        status.st_uid != geteuid()) {
        error = folder + " is not a folder of the user the server runs as";
        return false;
    }
    // Changed only when it differs, so that a state directory made read-only still starts.
    mode_t mode = 0700;
    const group* admins = geteuid() == 0 ? getgrnam(adminGroup.c_str()) : nullptr;
    if (admins != nullptr &&
        (status.st_gid == admins->gr_gid || chown(folder.c_str(), 0, admins->gr_gid) == 0))
        mode = 0750;
    if ((status.st_mode & 07777) != mode && chmod(folder.c_str(), mode) != 0) {
        error = folder + ": " + strerror(errno);
        return false;
    }
    return true;
}
