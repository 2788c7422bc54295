/*
 * Keeps one malloc'd string beside a status: fName is non-null exactly when fStatus is B_OK. The
 * constructors, Append and GetParent lead into SetTo, which builds the new name in a local string
 * before Unset frees the old one. Errors stay in fStatus until the next assignment, SetTo or
 * Unset.
 */
#include <Path.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <Directory.h>
#include <Entry.h>

#include "StoragePaths.h"

BPath::BPath() = default;

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
    SetTo(path, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
    SetTo(dir, leaf, normalize);
}

BPath::BPath(const BPath& other)
{
    *this = other;
}

BPath& BPath::operator=(const BPath& other)
{
    if (this == &other)
        return *this;
    Unset();
    // A source without a name hands over its error, so the copy reports the same reason for being
    // unset.
    if (other.fName == nullptr) {
        fStatus = other.fStatus;
        return *this;
    }
    fName = strdup(other.fName);
    fStatus = fName ? B_OK : B_NO_MEMORY;
    return *this;
}

BPath::~BPath()
{
    Unset();
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
    // path may be this object's own buffer (Append), so it is copied before Unset.
    if (path == nullptr || path[0] == '\0' || (leaf != nullptr && leaf[0] == '/')) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    std::string result = kit::storage::AbsolutePath(path);
    if (result.empty()) {
        Unset();
        return fStatus = B_ENTRY_NOT_FOUND;
    }
    // The second AbsolutePath call strips slashes the leaf brought along: "/a" with "b/" becomes
    // "/a/b". An empty leaf counts as none.
    if (leaf != nullptr && leaf[0] != '\0')
        result = kit::storage::AbsolutePath(kit::storage::JoinPath(result, leaf).c_str());
    // leaf may also point into fName, for instance when it came from Leaf(), so both arguments
    // must be used up before this call.
    Unset();
    if (normalize) {
        std::string normalized;
        status_t status = kit::storage::NormalizePath(result, &normalized);
        if (status != B_OK)
            return fStatus = status;
        result = std::move(normalized);
    }
    fName = strdup(result.c_str());
    return fStatus = fName ? B_OK : B_NO_MEMORY;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
    if (dir == nullptr || dir->InitCheck() != B_OK) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return SetTo(dir->Path(), leaf, normalize);
}

status_t BPath::SetTo(const BEntry* entry)
{
    if (entry == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    return entry->GetPath(this);
}

void BPath::Unset()
{
    free(fName);
    fName = nullptr;
    fStatus = B_NO_INIT;
}

status_t BPath::InitCheck() const
{
    return fStatus;
}

status_t BPath::Append(const char* component, bool normalize)
{
    if (fStatus != B_OK)
        return fStatus;
    if (component == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    // When SetTo refuses an absolute component or cannot normalise, the old path is gone as well.
    return SetTo(fName, component, normalize);
}

const char* BPath::Path() const
{
    return fName;
}

const char* BPath::Leaf() const
{
    return fName ? kit::storage::LeafOf(fName) : nullptr;
}

status_t BPath::GetParent(BPath* parent) const
{
    if (parent == nullptr)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    // Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and "/" has no parent. The local
    // copy lets parent be this same object.
    std::string directory = kit::storage::ParentOf(fName);
    if (directory.empty())
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(directory.c_str());
}
