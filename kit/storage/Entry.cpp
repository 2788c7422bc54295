/*
 * Keeps an absolute path to a place in the file system and answers questions about it by asking
 * the system anew on each call, holding no descriptor. The SetTo forms lead to the path form,
 * which makes the path absolute, follows a final link on request, checks the parent directory and
 * then stores a copy. The other methods depend on fStatus being B_OK, which goes with an fPath
 * that this object owns and Unset frees.
 */
#include <Entry.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include <Directory.h>
#include <Path.h>

#include "StoragePaths.h"

namespace
{

// A link leads to its target when the target exists; a dangling link stays itself.
std::string Traverse(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so a path whose last component is no link comes back
    // unchanged, even if a directory within it is a link.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    // realpath allocates the result with malloc, hence free as the deleter. It returns null when
    // the target is missing, which leaves the link's own path.
    std::unique_ptr<char, decltype(&free)> target(realpath(path.c_str(), nullptr), &free);
    return target ? std::string(target.get()) : path;
}

// An entry need not exist, but the directory it would be in must.
status_t CheckParent(const std::string& path)
{
    std::string parent = kit::storage::ParentOf(path);
    if (parent.empty())
        return B_OK;
    struct stat st;
    if (stat(parent.c_str(), &st) != 0)
        return status_from_errno(errno);
    return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

} // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const char* path, bool traverse)
{
    SetTo(path, traverse);
}

BEntry::BEntry(const BDirectory* dir, const char* leaf, bool traverse)
{
    SetTo(dir, leaf, traverse);
}

// fPath is already null from its initializer, so the Unset within the assignment has nothing to
// free.
BEntry::BEntry(const BEntry& other)
{
    *this = other;
}

BEntry& BEntry::operator=(const BEntry& other)
{
    // Without this check Unset would free the very string that is about to be copied.
    if (this == &other)
        return *this;
    Unset();
    if (other.fPath == nullptr) {
        // An entry without a path passes on its status, so a copy of a failed entry reports the
        // same error.
        fStatus = other.fStatus;
        return *this;
    }
    fPath = strdup(other.fPath);
    fStatus = fPath ? B_OK : B_NO_MEMORY;
    return *this;
}

BEntry::~BEntry()
{
    Unset();
}

status_t BEntry::SetTo(const char* path, bool traverse)
{
    if (path == nullptr || path[0] == '\0') {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // The new path is built before Unset, so path may point into the string that this entry is
    // about to free.
    std::string absolute = kit::storage::AbsolutePath(path);
    Unset();
    if (absolute.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    if (traverse)
        absolute = Traverse(absolute);
    status_t status = CheckParent(absolute);
    if (status != B_OK)
        return fStatus = status;
    fPath = strdup(absolute.c_str());
    return fStatus = fPath ? B_OK : B_NO_MEMORY;
}

status_t BEntry::SetTo(const BDirectory* dir, const char* leaf, bool traverse)
{
    // An absolute leaf is refused, since it would not name something under dir.
    if (dir == nullptr || dir->InitCheck() != B_OK || (leaf != nullptr && leaf[0] == '/')) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // Without a leaf, the entry names the directory itself.
    if (leaf == nullptr || leaf[0] == '\0')
        return SetTo(dir->Path(), traverse);
    return SetTo(kit::storage::JoinPath(dir->Path(), leaf).c_str(), traverse);
}

void BEntry::Unset()
{
    free(fPath);
    fPath = nullptr;
    fStatus = B_NO_INIT;
}

status_t BEntry::InitCheck() const
{
    return fStatus;
}

bool BEntry::Exists() const
{
    struct stat st;
    return GetStat(&st) == B_OK;
}

status_t BEntry::GetStat(struct stat* st) const
{
    if (fStatus != B_OK)
        return fStatus;
    if (st == nullptr)
        return B_BAD_VALUE;
    // lstat reports on a link rather than its target, so Exists is true for a dangling link.
    return lstat(fPath, st) == 0 ? B_OK : status_from_errno(errno);
}

status_t BEntry::GetName(char* buffer) const
{
    if (buffer == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    const char* leaf = kit::storage::LeafOf(fPath);
    size_t length = strlen(leaf);
    // A name of exactly B_FILE_NAME_LENGTH bytes is already too long, because the copy below
    // includes the terminating null.
    if (length >= B_FILE_NAME_LENGTH)
        return B_NAME_TOO_LONG;
    memcpy(buffer, leaf, length + 1);
    return B_OK;
}

status_t BEntry::GetPath(BPath* path) const
{
    if (path == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    return path->SetTo(fPath);
}

status_t BEntry::Remove()
{
    if (fStatus != B_OK)
        return fStatus;
    // rmdir refuses a directory that still has entries, and unlink removes a link without touching
    // its target. The entry keeps its path afterwards and can name a new file there.
    int result = IsDirectory() ? rmdir(fPath) : unlink(fPath);
    return result == 0 ? B_OK : status_from_errno(errno);
}

const char* BEntry::RefPath() const
{
    return fPath;
}
