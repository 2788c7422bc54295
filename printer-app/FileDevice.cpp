#include "FileDevice.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <pappl/pappl.h>

// PAPPL 1.3.1 registers its own device schemes (file, the network's, USB) only when none is
// there, and a scheme registered after them does not replace theirs; it exports, outside
// its headers, the registrations of the network and USB schemes, which are made after this
// file scheme.
extern "C" void _papplDeviceAddNetworkSchemes(void);
extern "C" void _papplDeviceAddUSBScheme(void);

namespace
{

std::string sFolder;

// The folder that holds a device, opened, and the device's name in it; none for a folder
// device.
struct Target {
    int folder = -1;
    std::string name;

    ~Target()
    {
        if (folder >= 0)
            close(folder);
    }
};

bool PathOfURI(const char* uri, std::string& path)
{
    char scheme[32], userpass[256], host[256], resource[PATH_MAX];
    int port;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof(scheme), userpass,
                        sizeof(userpass), host, sizeof(host), &port, resource,
                        sizeof(resource)) < HTTP_URI_STATUS_OK ||
        strcmp(scheme, "file") != 0 || resource[0] != '/')
        return false;
    path = resource;
    return true;
}

// Whether the folder opened as `folder` is the allowed folder or inside it, as the kernel
// names what was opened: no `..`, symbolic link or rename on the way changes that.
bool IsInsideAllowed(int folder)
{
    char allowed[PATH_MAX];
    if (sFolder.empty() || realpath(sFolder.c_str(), allowed) == nullptr)
        return false;
    char link[64], opened[PATH_MAX];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", folder);
    const ssize_t length = readlink(link, opened, sizeof(opened) - 1);
    if (length < 0)
        return false;
    opened[length] = '\0';
    const size_t allowedLength = strlen(allowed);
    return strncmp(opened, allowed, allowedLength) == 0 &&
           (opened[allowedLength] == '\0' || opened[allowedLength] == '/' ||
            strcmp(allowed, "/") == 0);
}

bool Resolve(const char* uri, Target& target, std::string& why)
{
    if (sFolder.empty()) {
        why = "file: devices are not allowed (the administrator names a folder for them with "
              "-o file-device-folder=PATH)";
        return false;
    }
    std::string path;
    if (!PathOfURI(uri, path)) {
        why = "not a file: URI with an absolute path";
        return false;
    }
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
        why = path + ": " + strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
        why = path + " is neither a regular file nor a folder";
        return false;
    }
    if (S_ISREG(status.st_mode) && status.st_nlink != 1) {
        why = path + " has more than one name";
        return false;
    }
    std::string folder = path;
    if (!S_ISDIR(status.st_mode)) {
        const size_t slash = path.rfind('/');
        folder = slash == 0 ? "/" : path.substr(0, slash);
        target.name = path.substr(slash + 1);
    }
    target.folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target.folder < 0 || !IsInsideAllowed(target.folder)) {
        why = path + " is not inside the folder for file devices, " + sFolder;
        return false;
    }
    return true;
}

// A device file is a regular file of its own: not a link to another file, nor a second
// name of one.
bool IsPlainFile(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
}

std::string FileName(const char* jobName)
{
    std::string name = jobName != nullptr && *jobName != '\0' ? jobName : "job";
    name = name.substr(0, 100);
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < ' ')
            c = '_';
    }
    if (name[0] == '.')
        name[0] = '_';
    return name;
}

// A new file for a job in a folder device, never one that is there already.
int CreateJobFile(int folder, const char* jobName)
{
    const std::string base = FileName(jobName);
    for (int attempt = 1; attempt < 10000; attempt++) {
        const std::string name =
            base + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".prn";
        const int fd = openat(folder, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

int OpenDevice(const Target& target, const char* jobName, std::string& why)
{
    if (target.name.empty()) {
        const int fd = CreateJobFile(target.folder, jobName);
        if (fd < 0)
            why = std::string("cannot make a file for the job: ") + strerror(errno);
        return fd;
    }
    const int fd = openat(target.folder, target.name.c_str(),
                          O_WRONLY | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why = target.name + ": " + strerror(errno);
        return -1;
    }
    if (!IsPlainFile(fd)) {
        close(fd);
        why = target.name + " is not a regular file of one name";
        return -1;
    }
    return fd;
}

int DeviceFile(pappl_device_t* device)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(papplDeviceGetData(device)));
}

bool Open(pappl_device_t* device, const char* uri, const char* name)
{
    Target target;
    std::string why;
    const int fd = Resolve(uri, target, why) ? OpenDevice(target, name, why) : -1;
    if (fd < 0) {
        papplDeviceError(device, "%s", why.c_str());
        return false;
    }
    papplDeviceSetData(device, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
    return true;
}

void Close(pappl_device_t* device)
{
    close(DeviceFile(device));
}

ssize_t Write(pappl_device_t* device, const void* buffer, size_t size)
{
    const char* bytes = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t written = write(DeviceFile(device), bytes + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            papplDeviceError(device, "cannot write: %s", strerror(errno));
            return -1;
        }
        done += static_cast<size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

} // namespace

void FileDevice::Install(const std::string& folder)
{
    sFolder = folder;
    papplDeviceAddScheme("file", PAPPL_DEVTYPE_FILE, nullptr, Open, Close, nullptr, Write, nullptr,
                         nullptr);
    _papplDeviceAddNetworkSchemes();
    _papplDeviceAddUSBScheme();
}

bool FileDevice::IsAllowed(const char* uri, std::string& why)
{
    if (strncmp(uri, "file:", 5) != 0)
        return true;
    Target target;
    return Resolve(uri, target, why);
}
