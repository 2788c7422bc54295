#include <FindDirectory.h>

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <Directory.h>
#include <Path.h>

#include "StoragePaths.h"

namespace
{

enum class Root { System, User };

// A variable set to an empty value counts as unset, so the next fallback is used.
const char* Variable(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    // readlink adds no terminating null and cuts a long path without an error. A result that fills
    // the buffer may therefore be incomplete and is dropped.
    if (length <= 0 || size_t(length) >= sizeof(buffer))
        return std::string();
    return std::string(buffer, size_t(length));
}

// The file the kit's code was loaded from: the shared kit library, or the program itself
// when the kit is linked into it. The address is that of a function with internal linkage,
// which no program can interpose or stand in for with a stub of its own.
std::string KitFile()
{
    Dl_info info;
    // The link map is wanted because its l_name tells a shared library from the main program, for
    // which the dynamic linker keeps an empty name.
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&ExecutablePath), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
        map == nullptr)
        return std::string();
    if (map->l_name == nullptr || map->l_name[0] == '\0')
        return ExecutablePath();
    return kit::storage::AbsolutePath(map->l_name);
}

// The shared kit lies in the system root itself, a folder private to Stipple; a program with
// the kit linked in has the system root beside it.
std::string SystemRoot()
{
    if (const char* root = Variable("STIPPLE_SYSTEM_ROOT"))
        return kit::storage::AbsolutePath(root);
    const std::string kit = KitFile();
    const std::string directory = kit::storage::ParentOf(kit);
    if (directory.empty() || kit != ExecutablePath())
        return directory;
    return kit::storage::JoinPath(directory, "stipple");
}

std::string HomeDirectory()
{
    if (const char* home = Variable("HOME"))
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system sets no limit; the fixed size is used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry;
    passwd* result = nullptr;
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves result null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
        result == nullptr || result->pw_dir == nullptr)
        return std::string();
    // pw_dir points into buffer, so the conversion to a string has to copy it before buffer is
    // destroyed.
    return result->pw_dir;
}

std::string UserRoot()
{
    if (const char* root = Variable("STIPPLE_HOME"))
        return kit::storage::AbsolutePath(root);
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    const char* config = Variable("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/')
        return kit::storage::JoinPath(config, "stipple");
    std::string home = HomeDirectory();
    return home.empty() ? home : kit::storage::JoinPath(home, ".config/stipple");
}

} // namespace

// With createIt false the path is returned without a check that anything exists there. The volume
// argument is ignored.
status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume*)
{
    if (path == nullptr)
        return B_BAD_VALUE;
    Root root;
    const char* leaf;
    switch (which) {
    case B_SYSTEM_ADDONS_DIRECTORY:
        root = Root::System;
        leaf = "add-ons";
        break;
    case B_SYSTEM_ETC_DIRECTORY:
        root = Root::System;
        leaf = "etc";
        break;
    case B_USER_ADDONS_DIRECTORY:
        root = Root::User;
        leaf = "add-ons";
        break;
    case B_USER_SETTINGS_DIRECTORY:
        root = Root::User;
        leaf = "settings";
        break;
    default:
        return B_BAD_VALUE;
    }
    std::string base = root == Root::System ? SystemRoot() : UserRoot();
    if (base.empty())
        return B_ENTRY_NOT_FOUND;
    std::string directory = kit::storage::JoinPath(base, leaf);
    if (createIt) {
        // User directories are open to their owner only. The mode, reduced by the umask, also goes
        // to any missing parents that are created on the way; existing directories keep theirs.
        status_t status = create_directory(directory.c_str(), root == Root::User ? 0700 : 0755);
        if (status != B_OK)
            return status;
    }
    return path->SetTo(directory.c_str());
}

std::string temporary_directory()
{
    const char* directory = Variable("TMPDIR");
    return directory != nullptr ? directory : "/tmp";
}
