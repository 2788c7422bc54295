#pragma once

#include <sys/types.h>

#include <Statable.h>

class BEntry;

// A file or directory with attributes. Attributes are Linux extended attributes in the
// "user." namespace; the type code is stored beside the value (docs/formats.md). A file
// system without extended attributes gives B_ATTRIBUTES_NOT_SUPPORTED.
class BNode : public BStatable
{
public:
    BNode();
    explicit BNode(const char* path);
    BNode(const BNode&) = delete;
    BNode& operator=(const BNode&) = delete;
    ~BNode() override;

    status_t SetTo(const char* path);
    status_t SetTo(const BEntry* entry);
    void Unset();
    status_t InitCheck() const;
    status_t GetStat(struct stat* st) const override;

    // Returns the bytes read or written, or a negative error (B_ENTRY_NOT_FOUND for a
    // missing attribute).
    ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
                     size_t length) const;
    ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                      size_t length);
    status_t RemoveAttr(const char* name);
    status_t GetAttrInfo(const char* name, attr_info* info) const;

    // The path the node was opened with, made absolute, for the kit's own use.
    const char* Path() const;

protected:
    // Opens path with the open(2) flags (O_CLOEXEC is added) and makes it this node; the
    // error, if any, sticks.
    status_t OpenNode(const char* path, int flags);

    int fFd = -1;
    status_t fStatus = B_NO_INIT;
    char* fPath = nullptr;

private:
    const char* RefPath() const override;
};
