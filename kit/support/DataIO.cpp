/*
 * Implements byte streams in layers. BDataIO adds the exact-transfer loops on top of Read and
 * Write; BPositionIO turns those two into ReadAt or WriteAt at the current position followed by a
 * Seek past the bytes moved. BMallocIO and BMemoryIO supply the positioned calls over a growing
 * and a fixed buffer. Both keep the content length apart from the capacity and allow a position
 * beyond the length, in which case a later write fills the gap with zeros.
 */
#include <DataIO.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

// The largest transfer one call reports, so a byte count always fits the signed result.
constexpr size_t kMaxTransfer = size_t(std::numeric_limits<ssize_t>::max());

// Resolves a seek request against the current position and the stream's size; negative
// results and arithmetic overflow are B_BAD_VALUE.
off_t ResolveSeek(off_t position, uint32 seekMode, off_t current, off_t size)
{
    off_t base;
    switch (seekMode) {
    case SEEK_MODE_SET:
        base = 0;
        break;
    case SEEK_MODE_CURRENT:
        base = current;
        break;
    case SEEK_MODE_END:
        base = size;
        break;
    default:
        return B_BAD_VALUE;
    }
    off_t result;
    // From position 10, a relative seek of -12 gives -2 and is refused. There is no upper check
    // against size, so seeking 5 past the end of 10 bytes gives 15.
    if (__builtin_add_overflow(base, position, &result) || result < 0)
        return B_BAD_VALUE;
    return result;
}

// The end of a transfer of `size` bytes at `position`, or -1 when it would not fit an off_t.
off_t TransferEnd(off_t position, size_t size)
{
    off_t end;
    // The size is tested before the cast, because a larger value would turn negative as an off_t
    // and could pass the addition.
    if (size > size_t(std::numeric_limits<off_t>::max()) ||
        __builtin_add_overflow(position, off_t(size), &end))
        return -1;
    return end;
}

} // namespace

// BDataIO

BDataIO::~BDataIO() = default;

// The base refuses both directions, so a derived class overrides just those it offers.
ssize_t BDataIO::Read(void*, size_t)
{
    return B_NOT_SUPPORTED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
    return B_NOT_SUPPORTED;
}

status_t BDataIO::ReadExactly(void* buffer, size_t size)
{
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = Read(out, std::min(size, kMaxTransfer));
        if (got < 0)
            return status_t(got);
        // Zero means the stream has ended; without this exit the loop would spin forever. Bytes
        // already read stay in the buffer, but their number is not reported.
        if (got == 0)
            return B_IO_ERROR;
        out += got;
        size -= size_t(got);
    }
    return B_OK;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size)
{
    const char* in = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t put = Write(in, std::min(size, kMaxTransfer));
        if (put < 0)
            return status_t(put);
        // A write that makes no progress is treated as an error for the same reason.
        if (put == 0)
            return B_IO_ERROR;
        in += put;
        size -= size_t(put);
    }
    return B_OK;
}

// BPositionIO

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
    off_t position = Position();
    if (position < 0)
        return ssize_t(position);
    ssize_t got = ReadAt(position, buffer, size);
    // Moves on by the bytes really transferred, not by the size asked for; at the end or on an
    // error the position stays put.
    if (got > 0)
        Seek(got, SEEK_MODE_CURRENT);
    return got;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
    off_t position = Position();
    if (position < 0)
        return ssize_t(position);
    ssize_t put = WriteAt(position, buffer, size);
    if (put > 0)
        Seek(put, SEEK_MODE_CURRENT);
    return put;
}

status_t BPositionIO::SetSize(off_t)
{
    return B_NOT_SUPPORTED;
}

status_t BPositionIO::GetSize(off_t* size) const
{
    // Seeking is not const, yet measuring the size this way leaves the stream as it was.
    auto* self = const_cast<BPositionIO*>(this);
    off_t saved = Position();
    if (saved < 0)
        return status_t(saved);
    off_t end = self->Seek(0, SEEK_MODE_END);
    // On failure *size is left unwritten.
    if (end < 0)
        return status_t(end);
    self->Seek(saved, SEEK_MODE_SET);
    *size = end;
    return B_OK;
}

// BMallocIO

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO()
{
    std::free(fData);
}

status_t BMallocIO::Reserve(size_t capacity)
{
    if (capacity <= fCapacity)
        return B_OK;
    // Doubling from at least 64 keeps the number of reallocations low for many small writes: a
    // request for 200 on an empty buffer goes 64, 128, 256.
    size_t grown = fCapacity < 64 ? 64 : fCapacity;
    while (grown < capacity) {
        // Another doubling would wrap around, so the exact capacity is taken instead.
        if (grown > std::numeric_limits<size_t>::max() / 2) {
            grown = capacity;
            break;
        }
        grown *= 2;
    }
    // The result goes into a local first, because a failed realloc leaves the old block valid and
    // still owned by fData.
    char* data = static_cast<char*>(std::realloc(fData, grown));
    if (data == nullptr)
        return B_NO_MEMORY;
    fData = data;
    fCapacity = grown;
    return B_OK;
}

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    // Negative positions must be gone by now, as the unsigned cast would make them huge. A read at
    // or past the end gives 0, not an error.
    if (uint64(position) >= fLength)
        return 0;
    // With 100 bytes held, reading 20 at position 90 yields 10.
    size_t count = std::min({size, fLength - size_t(position), kMaxTransfer});
    std::memcpy(buffer, fData + position, count);
    return ssize_t(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    size = std::min(size, kMaxTransfer);
    // Returning early keeps an empty write beyond the end from extending the stream.
    if (size == 0)
        return 0;
    off_t end = TransferEnd(position, size);
    if (end < 0 || uint64(end) > std::numeric_limits<size_t>::max())
        return B_NO_MEMORY;
    if (status_t status = Reserve(size_t(end)); status != B_OK)
        return status;
    // Writing 4 bytes at 20 into a stream of 10 clears bytes 10 to 19 and makes the length 24.
    // Grown memory is uninitialised, so the gap must be cleared.
    if (size_t(position) > fLength)
        std::memset(fData + fLength, 0, size_t(position) - fLength);
    std::memcpy(fData + position, buffer, size);
    fLength = std::max(fLength, size_t(end));
    return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
    off_t resolved = ResolveSeek(position, seekMode, fPosition, off_t(fLength));
    if (resolved >= 0)
        fPosition = resolved;
    return resolved;
}

off_t BMallocIO::Position() const
{
    return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
    if (size < 0)
        return B_BAD_VALUE;
    if (uint64(size) > std::numeric_limits<size_t>::max())
        return B_NO_MEMORY;
    size_t length = size_t(size);
    if (status_t status = Reserve(length); status != B_OK)
        return status;
    // Shrinking keeps the old bytes and the capacity, so growing again has to clear what would
    // otherwise reappear.
    if (length > fLength)
        std::memset(fData + fLength, 0, length - fLength);
    fLength = length;
    return B_OK;
}

status_t BMallocIO::GetSize(off_t* size) const
{
    *size = off_t(fLength);
    return B_OK;
}

// BMemoryIO

BMemoryIO::BMemoryIO(void* data, size_t length)
    : fData(static_cast<char*>(data)), fLength(length), fCapacity(length), fReadOnly(false)
{
}

BMemoryIO::BMemoryIO(const void* data, size_t length)
    // The read-only form never writes through the pointer; fReadOnly guards every write.
    : fData(static_cast<char*>(const_cast<void*>(data))), fLength(length), fCapacity(length),
      fReadOnly(true)
{
}

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
    if (position < 0)
        return B_BAD_VALUE;
    if (uint64(position) >= fLength)
        return 0;
    size_t count = std::min({size, fLength - size_t(position), kMaxTransfer});
    std::memcpy(buffer, fData + position, count);
    return ssize_t(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
    // Tested first, so even an empty write to a read-only stream gives B_NOT_ALLOWED.
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (position < 0)
        return B_BAD_VALUE;
    if (size == 0)
        return 0;
    // The buffer is fixed: a write is cut at its end, and one that starts past it fails.
    if (uint64(position) >= fCapacity)
        return B_DEVICE_FULL;
    // With a capacity of 16, writing 10 bytes at 12 stores 4 and returns 4. WriteExactly then
    // tries again at 16 and gets B_DEVICE_FULL.
    size_t count = std::min({size, fCapacity - size_t(position), kMaxTransfer});
    // The length can lie below the capacity only after SetSize has shortened the stream.
    if (size_t(position) > fLength)
        std::memset(fData + fLength, 0, size_t(position) - fLength);
    std::memcpy(fData + position, buffer, count);
    fLength = std::max(fLength, size_t(position) + count);
    return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
    off_t resolved = ResolveSeek(position, seekMode, fPosition, off_t(fLength));
    if (resolved >= 0)
        fPosition = resolved;
    return resolved;
}

off_t BMemoryIO::Position() const
{
    return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
    if (fReadOnly)
        return B_NOT_ALLOWED;
    if (size < 0)
        return B_BAD_VALUE;
    if (uint64(size) > fCapacity)
        return B_DEVICE_FULL;
    size_t length = size_t(size);
    if (length > fLength)
        std::memset(fData + fLength, 0, length - fLength);
    // The length starts out equal to the capacity, so a caller who wants GetSize to count only
    // what was written sets the size to 0 first. The capacity is unchanged, and the stream can
    // grow back up to it.
    fLength = length;
    return B_OK;
}

status_t BMemoryIO::GetSize(off_t* size) const
{
    *size = off_t(fLength);
    return B_OK;
}
