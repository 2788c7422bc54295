/*
 * Opens, lists, counts and creates directories on top of a BNode, whose descriptor stands for the
 * directory itself. The ref and entry forms of SetTo find a path and pass it to the path form,
 * which opens the node and then a listing from the node's descriptor. GetNextEntry and Rewind move
 * that stored listing, while CountEntries opens and closes one of its own. create_directory needs
 * no BDirectory and makes a whole chain of directories from a path.
 */
#include <Directory.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>

#include <Entry.h>
#include <Path.h>

#include "NodeRefRegistry.h"
#include "StoragePaths.h"

namespace
{

DIR* AsDir(void* dir)
{
    return static_cast<DIR*>(dir);
}

bool IsDotOrDotDot(const char* name)
{
    return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// A listing of its own, so that reading it moves no other listing of the same directory.
DIR* OpenListing(int directoryFd)
{
    int fd = openat(directoryFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = fdopendir(fd);
    // On success the DIR owns fd and closedir closes it, so fd is closed here only when fdopendir
    // fails.
    if (dir == nullptr)
        close(fd);
    return dir;
}

// The next entry other than "." and "..", or null with errno 0 at the end.
const dirent* NextEntry(DIR* dir)
{
    // readdir returns null both at the end and on an error, and leaves errno alone at the end.
    // Clearing it first lets callers tell the two apart.
    errno = 0;
    const dirent* entry;
    while ((entry = readdir(dir)) != nullptr && IsDotOrDotDot(entry->d_name)) {
    }
    return entry;
}

} // namespace

BDirectory::BDirectory() = default;

// A constructor returns no status, so a failure of SetTo stays in fStatus for InitCheck to report.
BDirectory::BDirectory(const char* path)
{
    SetTo(path);
}

BDirectory::BDirectory(const node_ref* ref)
{
    SetTo(ref);
}

BDirectory::~BDirectory()
{
    CloseListing();
}

void BDirectory::CloseListing()
{
    if (fDir != nullptr)
        closedir(AsDir(fDir));
    fDir = nullptr;
}

status_t BDirectory::SetTo(const char* path)
{
    // OpenNode resets only the node's fields, so without this a failed open would leave fDir on
    // the former directory.
    CloseListing();
    if (OpenNode(path, O_RDONLY | O_DIRECTORY) != B_OK)
        return fStatus;
    fDir = OpenListing(fFd);
    if (fDir == nullptr) {
        // The error is taken before Unset and stored after it, because Unset puts B_NO_INIT into
        // fStatus.
        status_t status = status_from_errno(errno);
        Unset();
        return fStatus = status;
    }
    return B_OK;
}

status_t BDirectory::SetTo(const node_ref* ref)
{
    std::string path;
    status_t status = ref == nullptr ? B_BAD_VALUE : NodeRefRegistry::Default().Find(*ref, &path);
    if (status != B_OK) {
        CloseListing();
        Unset();
        return fStatus = status;
    }
    return SetTo(path.c_str());
}

status_t BDirectory::SetTo(const BEntry* entry)
{
    BPath path;
    status_t status = entry == nullptr ? B_BAD_VALUE : entry->GetPath(&path);
    if (status != B_OK) {
        CloseListing();
        Unset();
        return fStatus = status;
    }
    return SetTo(path.Path());
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    const dirent* next = NextEntry(AsDir(fDir));
    if (next == nullptr) {
        entry->Unset();
        return errno == 0 ? B_ENTRY_NOT_FOUND : status_from_errno(errno);
    }
    return entry->SetTo(this, next->d_name, traverse);
}

status_t BDirectory::Rewind()
{
    if (fStatus != B_OK)
        return fStatus;
    rewinddir(AsDir(fDir));
    return B_OK;
}

int32 BDirectory::CountEntries()
{
    if (fStatus != B_OK)
        return fStatus;
    // A second listing has its own position, so counting in the middle of a GetNextEntry loop
    // neither skips nor repeats entries there.
    DIR* listing = OpenListing(fFd);
    if (listing == nullptr)
        return status_from_errno(errno);
    int32 count = 0;
    while (NextEntry(listing) != nullptr)
        count++;
    status_t status = errno == 0 ? B_OK : status_from_errno(errno);
    closedir(listing);
    return status == B_OK ? count : status;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // A relative path is resolved against the open descriptor, an absolute one ignores it. Only
    // the last component is made, and a name that already exists is an error here.
    if (mkdirat(fFd, path, 0755) != 0)
        return status_from_errno(errno);
    if (dir == nullptr)
        return B_OK;
    std::string created = path[0] == '/' ? std::string(path) : kit::storage::JoinPath(fPath, path);
    return dir->SetTo(created.c_str());
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
    if (entry == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return entry->SetTo(fPath);
}

status_t create_directory(const char* path, mode_t mode)
{
    if (path == nullptr || path[0] == '\0')
        return B_BAD_VALUE;
    std::string target = kit::storage::AbsolutePath(path);
    if (target.empty())
        return B_ENTRY_NOT_FOUND;
    // Every prefix ending before a slash, then the whole path.
    for (size_t end = target.find('/', 1);; end = target.find('/', end + 1)) {
        // For "/a/b" the prefixes are "/a" and then, with end at npos, "/a/b" itself. The search
        // starts at 1 so that the leading slash yields no empty prefix.
        std::string prefix = target.substr(0, end);
        if (mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST)
            return status_from_errno(errno);
        if (end == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir gives for a plain file of that name, so the final path must still
    // prove to be a directory. stat follows links, so a link to a directory passes.
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return status_from_errno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}
