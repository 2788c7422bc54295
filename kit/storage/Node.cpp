/*
 * Holds an open descriptor and the absolute path it was opened by, and stores typed attributes as
 * Linux extended attributes. OpenNode does the opening here and for the classes derived from
 * BNode, and each failure leaves the node unset with the error in fStatus. The attribute methods
 * check fStatus, build the prefixed name with XattrName and go through ReadValue and WriteValue,
 * which convert between the stored bytes and a type with data. Attributes are read and written
 * whole, so access at an offset works on a copy in memory.
 */
#include <Node.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include <Entry.h>
#include <Path.h>

#include "StoragePaths.h"

namespace
{

// Stored value: the type code as four little-endian bytes, then the attribute's bytes.
constexpr size_t kTypeSize = 4;
// Linux refuses extended attribute values over 64 KiB and names over 255 bytes.
constexpr size_t kMaxValueSize = 65536;
// The type code uses part of the value, which leaves 65536 - 4 = 65532 bytes for data.
constexpr size_t kMaxDataSize = kMaxValueSize - kTypeSize;
constexpr size_t kMaxXattrNameLength = 255;
constexpr char kNamespace[] = "user.";
// A value that changes size between asking for its size and reading it is asked again,
// a bounded number of times.
constexpr int kReadAttempts = 4;

// Some errors mean something particular for attributes, such as ENODATA for a name that is not
// there; the rest take the general mapping.
status_t AttrStatus(int error)
{
    switch (error) {
    case ENODATA:
        return B_ENTRY_NOT_FOUND;
    case ENOTSUP:
        return B_ATTRIBUTES_NOT_SUPPORTED;
    case E2BIG:
        return B_BAD_VALUE;
    default:
        return status_from_errno(error);
    }
}

status_t XattrName(const char* name, std::string* xattrName)
{
    if (name == nullptr || name[0] == '\0')
        return B_BAD_VALUE;
    // The limit covers the prefix too: sizeof counts the null of "user.", so 6 - 1 = 5 bytes are
    // added and a name may have at most 250.
    if (strlen(name) + sizeof(kNamespace) - 1 > kMaxXattrNameLength)
        return B_NAME_TOO_LONG;
    *xattrName = std::string(kNamespace) + name;
    return B_OK;
}

struct AttrValue {
    type_code type = 0;
    std::vector<uint8> data;
};

status_t ReadRawValue(int fd, const std::string& name, std::vector<uint8>* raw)
{
    for (int attempt = 0; attempt < kReadAttempts; attempt++) {
        // A size of 0 asks only for the value's length.
        ssize_t size = fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return AttrStatus(errno);
        raw->resize(size_t(size));
        ssize_t read = fgetxattr(fd, name.c_str(), raw->data(), raw->size());
        if (read >= 0) {
            // The value may have shrunk since its size was asked: if 10 bytes were expected and 6
            // came, the last 4 are cut off.
            raw->resize(size_t(read));
            return B_OK;
        }
        // ERANGE means the value has grown beyond the buffer, the one case worth another attempt.
        // When the attempts run out, the result is B_BUSY.
        if (errno != ERANGE)
            return AttrStatus(errno);
    }
    return B_BUSY;
}

status_t ReadValue(int fd, const std::string& name, AttrValue* value)
{
    std::vector<uint8> raw;
    status_t status = ReadRawValue(fd, name, &raw);
    if (status != B_OK)
        return status;
    // A value this short has no complete type code and was not written by WriteValue. Exactly four
    // bytes is a valid attribute with no data.
    if (raw.size() < kTypeSize)
        return B_BAD_DATA;
    // The bytes 44 33 22 11 (hex) give the type 0x11223344, whatever the machine's byte order.
    value->type = type_code(raw[0]) | type_code(raw[1]) << 8 | type_code(raw[2]) << 16 |
                  type_code(raw[3]) << 24;
    value->data.assign(raw.begin() + kTypeSize, raw.end());
    return B_OK;
}

status_t WriteValue(int fd, const std::string& name, const AttrValue& value)
{
    std::vector<uint8> raw(kTypeSize + value.data.size());
    for (size_t i = 0; i < kTypeSize; i++)
        raw[i] = uint8(value.type >> (8 * i));
    std::copy(value.data.begin(), value.data.end(), raw.begin() + kTypeSize);
    // With flags of 0 the call creates the attribute or replaces it entirely.
    if (fsetxattr(fd, name.c_str(), raw.data(), raw.size(), 0) != 0)
        return AttrStatus(errno);
    return B_OK;
}

} // namespace

BNode::BNode() = default;

BNode::BNode(const char* path)
{
    SetTo(path);
}

BNode::~BNode()
{
    Unset();
}

status_t BNode::OpenNode(const char* path, int flags)
{
    Unset();
    if (path == nullptr || path[0] == '\0')
        return fStatus = B_BAD_VALUE;
    std::string absolute = kit::storage::AbsolutePath(path);
    if (absolute.empty())
        return fStatus = B_ENTRY_NOT_FOUND;
    fPath = strdup(absolute.c_str());
    if (fPath == nullptr)
        return fStatus = B_NO_MEMORY;
    // The permissions 0644 matter only when flags ask for creation, and the umask reduces them.
    // O_CLOEXEC keeps the descriptor from programs started later.
    fFd = open(fPath, flags | O_CLOEXEC, 0644);
    if (fFd < 0) {
        // errno is read before Unset, whose calls may change it, and fStatus is set afterwards
        // because Unset resets it.
        status_t status = status_from_errno(errno);
        Unset();
        return fStatus = status;
    }
    return fStatus = B_OK;
}

status_t BNode::SetTo(const char* path)
{
    // Non-blocking, so that naming a FIFO does not wait for a writer; a node does no I/O.
    return OpenNode(path, O_RDONLY | O_NONBLOCK);
}

status_t BNode::SetTo(const BEntry* entry)
{
    if (entry == nullptr) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    BPath path;
    status_t status = entry->GetPath(&path);
    if (status != B_OK) {
        Unset();
        return fStatus = status;
    }
    return SetTo(path.Path());
}

// Leaves the fields as a new node has them, so a second call, or the destructor after it, finds
// nothing to release.
void BNode::Unset()
{
    if (fFd >= 0)
        close(fFd);
    fFd = -1;
    free(fPath);
    fPath = nullptr;
    fStatus = B_NO_INIT;
}

status_t BNode::InitCheck() const
{
    return fStatus;
}

status_t BNode::GetStat(struct stat* st) const
{
    if (fStatus != B_OK)
        return fStatus;
    if (st == nullptr)
        return B_BAD_VALUE;
    // fstat asks about the open node, so the answer stays with it even if its path is renamed or
    // replaced.
    return fstat(fFd, st) == 0 ? B_OK : status_from_errno(errno);
}

const char* BNode::Path() const
{
    return fPath;
}

const char* BNode::RefPath() const
{
    return fPath;
}

// The type is not checked on reading: the bytes are returned whatever type they were
// written with, and GetAttrInfo tells the type.
ssize_t BNode::ReadAttr(const char* name, type_code, off_t offset, void* buffer,
                        size_t length) const
{
    if (fStatus != B_OK)
        return fStatus;
    if (offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    std::string xattrName;
    status_t status = XattrName(name, &xattrName);
    if (status != B_OK)
        return status;
    AttrValue value;
    status = ReadValue(fFd, xattrName, &value);
    if (status != B_OK)
        return status;
    // An offset at or past the end reads nothing and is no error.
    if (uint64(offset) >= value.data.size())
        return 0;
    // From a 10-byte value, offset 8 and length 5 give 2 bytes.
    size_t count = std::min(length, value.data.size() - size_t(offset));
    memcpy(buffer, value.data.data() + offset, count);
    return ssize_t(count);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
                         size_t length)
{
    if (fStatus != B_OK)
        return fStatus;
    if (offset < 0 || (buffer == nullptr && length > 0))
        return B_BAD_VALUE;
    // Subtracting from the limit avoids an overflow in offset + length. At offset 65530, a length
    // of 2 fits and 3 is refused.
    if (uint64(offset) > kMaxDataSize || length > kMaxDataSize - size_t(offset))
        return B_BAD_VALUE;
    std::string xattrName;
    status_t status = XattrName(name, &xattrName);
    if (status != B_OK)
        return status;
    AttrValue value;
    // At offset 0 the old value is not read, so the write replaces all of it: 4 bytes written over
    // 10 leave 4. At a later offset the old bytes are kept, and a missing attribute counts as
    // empty.
    if (offset > 0) {
        status = ReadValue(fFd, xattrName, &value);
        if (status != B_OK && status != B_ENTRY_NOT_FOUND)
            return status;
    }
    // The new type applies to the whole attribute, including bytes kept from before.
    value.type = type;
    size_t end = size_t(offset) + length;
    // A gap is filled with zeros: writing 3 bytes at offset 12 of a 10-byte value makes 15, with
    // bytes 10 and 11 zero. A write inside the value does not shorten it.
    if (value.data.size() < end)
        value.data.resize(end);
    // buffer may be null when length is 0, and memcpy must not be given a null pointer.
    if (length > 0)
        memcpy(value.data.data() + offset, buffer, length);
    status = WriteValue(fFd, xattrName, value);
    return status == B_OK ? ssize_t(length) : status;
}

status_t BNode::RemoveAttr(const char* name)
{
    if (fStatus != B_OK)
        return fStatus;
    std::string xattrName;
    status_t status = XattrName(name, &xattrName);
    if (status != B_OK)
        return status;
    // Removing an attribute that does not exist gives B_ENTRY_NOT_FOUND through AttrStatus.
    return fremovexattr(fFd, xattrName.c_str()) == 0 ? B_OK : AttrStatus(errno);
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
    if (fStatus != B_OK)
        return fStatus;
    if (info == nullptr)
        return B_BAD_VALUE;
    std::string xattrName;
    status_t status = XattrName(name, &xattrName);
    if (status != B_OK)
        return status;
    // The type is stored inside the value, so the whole value is read even though only its type
    // and size are wanted.
    AttrValue value;
    status = ReadValue(fFd, xattrName, &value);
    if (status != B_OK)
        return status;
    info->type = value.type;
    // The size counts the data alone, without the four type bytes, and so matches what ReadAttr
    // can return.
    info->size = off_t(value.data.size());
    return B_OK;
}
