/*
 * Reads and writes the spool file: a header, the flattened settings, then for each page a picture
 * count and its picture records. Header fields, counts and placements are little-endian. Apart
 * from the header and settings, which the reader seeks to, reading goes on from the stream's
 * position, so calls must follow the file's order. The writer appends in the same order and goes
 * back to fill in counts and sizes. The reader reports failures as B_BAD_DATA; check_spool_job
 * judges whether the parts agree.
 */
#include <SpoolFormat.h>

#include <cmath>
#include <cstring>

#include <ByteOrder.h>
#include <DataIO.h>
#include <Message.h>
#include <Picture.h>
#include <PictureFormat.h>

namespace
{

constexpr char kSpoolMagic[4] = {'S', 'p', 'o', 'l'};
constexpr size_t kVersionOffset = 8;
constexpr size_t kFirstPageOffset = 12;

// A picture record: "Pict", the flattened picture's size and zeros, then the placement.
constexpr char kRecordMagic[4] = {'P', 'i', 'c', 't'};
// Four bytes of magic, four of size and 40 zeros. With the 24 bytes of placement, the flattened
// picture begins 72 bytes into its record.
constexpr size_t kRecordHeaderSize = 48;
constexpr size_t kRecordSizeOffset = 4;
constexpr size_t kPlacementSize = 6 * sizeof(float);

// A page with more pictures than this is taken for a damaged one.
constexpr int32 kMaxPicturesPerPage = 65536;

// Copying the bits avoids an aliasing violation; the bytes 00 00 80 3F load as 1.0.
float load_float(const uint8* at)
{
    const uint32 bits = load_le32(at);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void store_float(uint8* at, float value)
{
    uint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    store_le32(at, bits);
}

bool is_finite(const BRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

} // namespace

// The size test comes first, so that a short span is not read past its end.
bool BSpoolReader::HasSpoolMagic(std::span<const uint8> bytes)
{
    return bytes.size() >= B_SPOOL_HEADER_SIZE &&
           std::memcmp(bytes.data(), kSpoolMagic, sizeof(kSpoolMagic)) == 0;
}

BSpoolReader::BSpoolReader(BPositionIO* stream) : fStream(stream) {}

// A wrong magic is not an error here; it is only noted for check_spool_job. The page count is read
// as signed, so FF FF FF FF becomes -1.
status_t BSpoolReader::ReadHeader(spool_header* header)
{
    uint8 bytes[B_SPOOL_HEADER_SIZE];
    if (fStream->Seek(0, SEEK_MODE_SET) != 0 || fStream->ReadExactly(bytes, sizeof(bytes)) != B_OK)
        return B_BAD_DATA;
    header->has_magic = HasSpoolMagic(bytes);
    header->page_count = int32(load_le32(bytes + B_SPOOL_PAGE_COUNT_OFFSET));
    header->version = load_le32(bytes + kVersionOffset);
    header->first_page_offset = load_le32(bytes + kFirstPageOffset);
    return B_OK;
}

status_t BSpoolReader::ReadSettings(BMessage* settings)
{
    if (fStream->Seek(off_t(B_SPOOL_HEADER_SIZE), SEEK_MODE_SET) != off_t(B_SPOOL_HEADER_SIZE))
        return B_BAD_DATA;
    return settings->Unflatten(fStream) == B_OK ? B_OK : B_BAD_DATA;
}

// Call with the stream at the first page. It compares the count with how many smallest possible
// pages fit in the remaining bytes, which catches an absurdly large count before any page is read.
status_t BSpoolReader::CheckRoomForPages(int32 pageCount) const
{
    off_t size = 0;
    const off_t position = fStream->Position();
    if (fStream->GetSize(&size) != B_OK || position < 0)
        return B_BAD_DATA;
    const off_t room = (size - position) / B_SPOOL_MIN_PAGE_RECORD_SIZE;
    return pageCount <= room ? B_OK : B_BAD_DATA;
}

status_t BSpoolReader::ReadPictureCount(int32* count)
{
    uint8 bytes[sizeof(int32)];
    if (fStream->ReadExactly(bytes, sizeof(bytes)) != B_OK)
        return B_BAD_DATA;
    *count = int32(load_le32(bytes));
    // Values above INT32_MAX turn negative in the cast and are refused too. The count is stored
    // even when it is refused, so callers must check the status.
    return *count >= 0 && *count <= kMaxPicturesPerPage ? B_OK : B_BAD_DATA;
}

// The header is stepped over unread: a print server's own records need not fill it in.
status_t BSpoolReader::ReadPicture(spool_picture* placement, BPicture* picture)
{
    if (fStream->Seek(off_t(kRecordHeaderSize), SEEK_MODE_CURRENT) < 0)
        return B_BAD_DATA;
    if (status_t status = ReadPlacement(placement); status != B_OK)
        return status;
    return picture->Unflatten(fStream) == B_OK ? B_OK : B_BAD_DATA;
}

// Passes over a picture without unflattening it, leaving the stream at the next record. The
// returned start lets the caller come back and unflatten the picture later.
status_t BSpoolReader::SkipPicture(spool_picture* placement, off_t* pictureStart)
{
    if (fStream->Seek(off_t(kRecordHeaderSize), SEEK_MODE_CURRENT) < 0)
        return B_BAD_DATA;
    if (status_t status = ReadPlacement(placement); status != B_OK)
        return status;
    *pictureStart = fStream->Position();
    uint8 header[kPictureHeaderSize];
    uint32 version = 0;
    if (fStream->ReadExactly(header, sizeof(header)) != B_OK)
        return B_BAD_DATA;
    const size_t size = flattened_picture_size(header, &version);
    // The length comes from the picture's own header, not from the record's size field, which may
    // not be filled in.
    const off_t end = *pictureStart + off_t(size);
    off_t streamSize = 0;
    // Seeking past the end can succeed on a file, so the end is compared explicitly: a 300-byte
    // picture starting at 1000 in a 1200-byte stream ends at 1300 and is refused.
    if (size == 0 || fStream->GetSize(&streamSize) != B_OK || end > streamSize ||
        fStream->Seek(end, SEEK_MODE_SET) != end)
        return B_BAD_DATA;
    return B_OK;
}

status_t BSpoolReader::ReadPlacement(spool_picture* placement)
{
    uint8 bytes[kPlacementSize];
    if (fStream->ReadExactly(bytes, sizeof(bytes)) != B_OK)
        return B_BAD_DATA;
    // The order must match the values array in WritePictureHeader.
    placement->where = BPoint(load_float(bytes), load_float(bytes + 4));
    placement->frame = BRect(load_float(bytes + 8), load_float(bytes + 12), load_float(bytes + 16),
                             load_float(bytes + 20));
    return is_finite(placement->frame) ? B_OK : B_BAD_DATA;
}

BSpoolWriter::BSpoolWriter(BPositionIO* stream) : fStream(stream) {}

status_t BSpoolWriter::WriteHeader(const BMessage& settings)
{
    // A negative size is an error code and is passed on as the status.
    const ssize_t settingsSize = settings.FlattenedSize();
    if (settingsSize < 0)
        return status_t(settingsSize);
    // Zeroed, so the page count reads 0 until WritePageCount sets it.
    uint8 header[B_SPOOL_HEADER_SIZE] = {};
    std::memcpy(header, kSpoolMagic, sizeof(kSpoolMagic));
    store_le32(header + kVersionOffset, kVersion);
    // Must equal the place where the settings really end, as check_spool_job compares the two.
    store_le32(header + kFirstPageOffset, uint32(B_SPOOL_HEADER_SIZE + size_t(settingsSize)));
    if (fStream->Seek(0, SEEK_MODE_SET) != 0)
        return B_IO_ERROR;
    if (status_t status = fStream->WriteExactly(header, sizeof(header)); status != B_OK)
        return status;
    return settings.Flatten(fStream);
}

status_t BSpoolWriter::WritePictureCount(int32 count)
{
    uint8 bytes[sizeof(int32)];
    store_le32(bytes, uint32(count));
    return fStream->WriteExactly(bytes, sizeof(bytes));
}

// For a finished picture, whose size is known beforehand. A picture streamed while it is recorded
// uses WritePictureHeader with size 0 and SetPictureSize afterwards.
status_t BSpoolWriter::WritePicture(const spool_picture& placement, const BPicture& picture)
{
    const ssize_t flattenedSize = picture.FlattenedSize();
    if (flattenedSize < 0)
        return status_t(flattenedSize);
    if (status_t status = WritePictureHeader(placement, uint32(flattenedSize)); status != B_OK)
        return status;
    return picture.Flatten(fStream);
}

status_t BSpoolWriter::WritePictureHeader(const spool_picture& placement, uint32 pictureSize)
{
    uint8 header[kRecordHeaderSize + kPlacementSize] = {};
    std::memcpy(header, kRecordMagic, sizeof(kRecordMagic));
    store_le32(header + kRecordSizeOffset, pictureSize);
    const float values[6] = {placement.where.x,   placement.where.y,     placement.frame.left,
                             placement.frame.top, placement.frame.right, placement.frame.bottom};
    for (size_t i = 0; i < 6; i++)
        store_float(header + kRecordHeaderSize + 4 * i, values[i]);
    return fStream->WriteExactly(header, sizeof(header));
}

// The next record is written at the stream's current position, so this relies on WriteAt not
// moving it; the same holds for SetPictureCount.
status_t BSpoolWriter::SetPictureSize(off_t recordStart, uint32 pictureSize)
{
    uint8 bytes[sizeof(uint32)];
    store_le32(bytes, pictureSize);
    if (fStream->WriteAt(recordStart + off_t(kRecordSizeOffset), bytes, sizeof(bytes)) !=
        ssize_t(sizeof(bytes)))
        return B_IO_ERROR;
    return B_OK;
}

status_t BSpoolWriter::SetPictureCount(off_t pageStart, int32 count)
{
    uint8 bytes[sizeof(int32)];
    store_le32(bytes, uint32(count));
    if (fStream->WriteAt(pageStart, bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
        return B_IO_ERROR;
    return B_OK;
}

// Belongs last, once the number of complete pages is known.
status_t BSpoolWriter::WritePageCount(int32 pageCount)
{
    uint8 bytes[sizeof(int32)];
    store_le32(bytes, uint32(pageCount));
    if (fStream->WriteAt(B_SPOOL_PAGE_COUNT_OFFSET, bytes, sizeof(bytes)) != ssize_t(sizeof(bytes)))
        return B_IO_ERROR;
    return B_OK;
}

// Reports the first mismatch only, starting with the magic, without which the other fields mean
// nothing. The reason is left untouched on success. A job never committed after two pages fails
// the last test, with 0 in the header against 2 present.
status_t check_spool_job(const spool_job& job, const char** reason)
{
    if (!job.header.has_magic)
        *reason = "it does not start as a spool file does";
    else if (job.header.version != BSpoolWriter::kVersion)
        *reason = "its format version is unknown";
    else if (off_t(job.header.first_page_offset) != job.settings_end)
        *reason = "its first page is not where its header says";
    else if (job.pages_present != job.header.page_count)
        *reason = "its header counts a different number of pages than it holds";
    else
        return B_OK;
    return B_BAD_DATA;
}
