/*
 * Reads and writes an open file through the descriptor that BNode holds. SetTo checks the mode,
 * opens the node, turns directories away and only then records the mode in fMode. The transfer
 * methods test fStatus first and then the access recorded in fMode, so a missing file and a
 * forbidden direction give different errors. Read, Write and Seek share the descriptor's file
 * position, which ReadAt and WriteAt leave alone.
 */
#include <File.h>

#include <cerrno>
#include <unistd.h>

#include <Entry.h>
#include <Path.h>

namespace
{

// The bits a caller may pass in openMode; SetTo refuses a mode with any other bit rather than
// handing it to open.
constexpr uint32 kOpenFlags =
    O_ACCMODE | B_FAIL_IF_EXISTS | B_CREATE_FILE | B_ERASE_FILE | B_OPEN_AT_END;

int SeekWhence(uint32 seekMode)
{
    switch (seekMode) {
    case SEEK_MODE_SET:
        return SEEK_SET;
    case SEEK_MODE_CURRENT:
        return SEEK_CUR;
    case SEEK_MODE_END:
        return SEEK_END;
    default:
        return -1;
    }
}

// Repeats a call that a signal interrupted before it moved any data. A short count is returned as
// it is, so callers that need the full size must loop themselves.
template <typename Transfer> ssize_t Retry(Transfer transfer)
{
    ssize_t result;
    do {
        result = transfer();
    } while (result < 0 && errno == EINTR);
    return result < 0 ? status_from_errno(errno) : result;
}

} // namespace

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode)
{
    SetTo(path, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
    SetTo(entry, openMode);
}

BFile::~BFile() = default;

status_t BFile::SetTo(const char* path, uint32 openMode)
{
    // Cleared first, so that no failed SetTo keeps the access of the previous file.
    fMode = 0;
    // The access mode is a number in a two-bit field: on Linux 0 reads, 1 writes, 2 does both, and
    // 3, the full mask, is no valid choice.
    if ((openMode & ~kOpenFlags) != 0 || (openMode & O_ACCMODE) == O_ACCMODE) {
        Unset();
        return fStatus = B_BAD_VALUE;
    }
    if (OpenNode(path, int(openMode)) != B_OK)
        return fStatus;
    // Opening a directory for reading succeeds, so it has to be detected after the open and closed
    // again.
    struct stat st;
    if (GetStat(&st) == B_OK && S_ISDIR(st.st_mode)) {
        Unset();
        return fStatus = B_IS_A_DIRECTORY;
    }
    fMode = openMode;
    return B_OK;
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
    BPath path;
    status_t status = entry == nullptr ? B_BAD_VALUE : entry->GetPath(&path);
    if (status != B_OK) {
        Unset();
        return fStatus = status;
    }
    return SetTo(path.Path(), openMode);
}

bool BFile::IsReadable() const
{
    uint32 access = fMode & O_ACCMODE;
    // The field is compared as a whole because read-only is 0 on Linux and cannot be tested as a
    // bit. For the same reason fStatus must be checked too: a cleared fMode looks like read-only.
    return fStatus == B_OK && (access == B_READ_ONLY || access == B_READ_WRITE);
}

bool BFile::IsWritable() const
{
    uint32 access = fMode & O_ACCMODE;
    return fStatus == B_OK && (access == B_WRITE_ONLY || access == B_READ_WRITE);
}

ssize_t BFile::Read(void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!IsReadable())
        return B_NOT_ALLOWED;
    // The count may be less than size, and 0 means the end of the file when size is not 0.
    return Retry([&] { return read(fFd, buffer, size); });
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    return Retry([&] { return write(fFd, buffer, size); });
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!IsReadable())
        return B_NOT_ALLOWED;
    // Checked here since off_t is signed and pread takes positions from the start of the file
    // only.
    if (position < 0)
        return B_BAD_VALUE;
    return Retry([&] { return pread(fFd, buffer, size, position); });
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    return Retry([&] { return pwrite(fFd, buffer, size, position); });
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
    if (fStatus != B_OK)
        return fStatus;
    int whence = SeekWhence(seekMode);
    if (whence < 0)
        return B_BAD_VALUE;
    // A negative position is valid relative to the current place or the end: -4 from the end of a
    // 10-byte file gives 6. Going past the end is allowed and does not change the size.
    off_t result = lseek(fFd, position, whence);
    return result < 0 ? status_from_errno(errno) : result;
}

off_t BFile::Position() const
{
    if (fStatus != B_OK)
        return fStatus;
    // Moving by 0 from the current place changes nothing and returns the position.
    off_t result = lseek(fFd, 0, SEEK_CUR);
    return result < 0 ? status_from_errno(errno) : result;
}

status_t BFile::SetSize(off_t size)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!IsWritable())
        return B_NOT_ALLOWED;
    if (size < 0)
        return B_BAD_VALUE;
    // Growing the file fills the new part with zeros; the file position stays where it was, even
    // if the file is now shorter than that.
    return ftruncate(fFd, size) == 0 ? B_OK : status_from_errno(errno);
}

status_t BFile::GetSize(off_t* size) const
{
    if (size == nullptr)
        return B_BAD_VALUE;
    struct stat st;
    status_t status = GetStat(&st);
    // On failure *size keeps its former value.
    if (status == B_OK)
        *size = st.st_size;
    return status;
}
