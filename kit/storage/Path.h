#pragma once

#include <SupportDefs.h>

class BDirectory;
class BEntry;

// A path name. Nothing is normalised unless asked; normalising resolves ".", ".." and
// symbolic links and needs the leading directories to exist.
class BPath
{
public:
    BPath();
    explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
    BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
    BPath(const BPath& other);
    BPath& operator=(const BPath& other);
    ~BPath();

    status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BDirectory* dir, const char* leaf = nullptr, bool normalize = false);
    status_t SetTo(const BEntry* entry);
    void Unset();
    status_t InitCheck() const;
    // Appends one or more components; the component must be relative.
    status_t Append(const char* component, bool normalize = false);
    const char* Path() const; // null when not initialised
    const char* Leaf() const;
    status_t GetParent(BPath* parent) const;

private:
    char* fName = nullptr;
    status_t fStatus = B_NO_INIT;
};
