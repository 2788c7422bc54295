/*
 * Produces a PNG file as a run of chunks around one zlib stream. The constructor writes the
 * signature and header chunks, each WriteRow passes a filter byte and a row through Deflate, and
 * Finish flushes the stream and closes the file. Exactly as many rows as the height must come
 * between the two. All steps share fStatus, and once it holds an error no further chunk is
 * written.
 */
#include "PngWriter.h"

#include <cstring>

namespace
{

void put_big_endian32(uint8* at, uint32 value)
{
    at[0] = uint8(value >> 24);
    at[1] = uint8(value >> 16);
    at[2] = uint8(value >> 8);
    at[3] = uint8(value);
}

constexpr size_t kOutputChunk = 64 * 1024;

} // namespace

PngWriter::PngWriter(const std::string& path, int32 width, int32 height, Kind kind,
                     int32 horizontalDotsPerInch, int32 verticalDotsPerInch)
    : fPath(path), fHeight(height), fKind(kind)
{
    if (width <= 0 || height <= 0) {
        fStatus = B_BAD_VALUE;
        return;
    }
    // A bilevel row of 10 dots takes (10 + 7) / 8 = 2 bytes. The extra byte in fRow is the filter
    // type that PNG puts before each row.
    size_t rowBytes = kind == Kind::Bilevel ? (size_t(width) + 7) / 8 : size_t(width) * 3;
    fRow.resize(rowBytes + 1);
    fOutput.resize(kOutputChunk);
    fFile = fopen(path.c_str(), "wb");
    if (fFile == nullptr) {
        fStatus = status_from_errno(errno);
        return;
    }
    if (deflateInit(&fZip, 6) != Z_OK) {
        fStatus = B_NO_MEMORY;
        return;
    }
    // Tells the destructor that there is a zlib state to free; the returns above leave it false.
    fZipOpen = true;

    static const uint8 signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (fwrite(signature, 1, sizeof(signature), fFile) != sizeof(signature))
        fStatus = B_IO_ERROR;
    uint8 header[13];
    put_big_endian32(header, uint32(width));
    put_big_endian32(header + 4, uint32(height));
    header[8] = kind == Kind::Bilevel ? 1 : 8; // bit depth
    header[9] = kind == Kind::Bilevel ? 0 : 2; // gray or truecolour
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    WriteChunk("IHDR", header, sizeof(header));
    if (horizontalDotsPerInch > 0 && verticalDotsPerInch > 0) {
        uint8 physical[9];
        // Dots per inch become dots per metre, rounded: 360 / 0.0254 + 0.5 is 14173.7, stored as
        // 14173.
        put_big_endian32(physical, uint32(horizontalDotsPerInch / 0.0254 + 0.5));
        put_big_endian32(physical + 4, uint32(verticalDotsPerInch / 0.0254 + 0.5));
        physical[8] = 1; // the unit is the metre
        WriteChunk("pHYs", physical, sizeof(physical));
    }
}

PngWriter::~PngWriter()
{
    if (fZipOpen)
        deflateEnd(&fZip);
    // Finish clears fFile once it has closed the file, so an open one here was left incomplete.
    if (fFile != nullptr) {
        fclose(fFile);
        remove(fPath.c_str());
    }
}

status_t PngWriter::WriteRow(const uint8* row)
{
    if (fStatus != B_OK)
        return fStatus;
    // A row too many is an error that sticks, so Finish then fails as well.
    if (fRowsWritten >= fHeight)
        return fStatus = B_BAD_VALUE;
    fRow[0] = 0; // filter: none
    // The caller's row must hold the full row length for the width and kind given to the
    // constructor.
    memcpy(fRow.data() + 1, row, fRow.size() - 1);
    if (fKind == Kind::Bilevel) {
        // In a gray PNG a 0 bit is black.
        for (size_t i = 1; i < fRow.size(); i++)
            fRow[i] = uint8(~fRow[i]);
    }
    Deflate(fRow.data(), fRow.size(), Z_NO_FLUSH);
    fRowsWritten++;
    return fStatus;
}

status_t PngWriter::Finish()
{
    if (fStatus == B_OK && fRowsWritten != fHeight)
        fStatus = B_BAD_VALUE;
    // The file stays open on this path; the destructor closes and removes it.
    if (fStatus != B_OK)
        return fStatus;
    Deflate(nullptr, 0, Z_FINISH);
    WriteChunk("IEND", nullptr, 0);
    // Buffered bytes may reach the disk only now, so a full disk can show up first in fclose.
    if (fclose(fFile) != 0 && fStatus == B_OK)
        fStatus = B_IO_ERROR;
    fFile = nullptr;
    if (fStatus != B_OK)
        remove(fPath.c_str());
    return fStatus;
}

void PngWriter::Deflate(const uint8* data, size_t length, int flush)
{
    fZip.next_in = const_cast<uint8*>(data);
    fZip.avail_in = uInt(length);
    int result;
    do {
        fZip.next_out = fOutput.data();
        fZip.avail_out = uInt(fOutput.size());
        result = deflate(&fZip, flush);
        if (result == Z_STREAM_ERROR) {
            fStatus = B_ERROR;
            return;
        }
        size_t produced = fOutput.size() - fZip.avail_out;
        // One call may yield several IDAT chunks or none, since zlib holds data back until it has
        // enough. A full buffer means more output may wait, and Z_FINISH has to go on until the
        // stream's end.
        if (produced > 0)
            WriteChunk("IDAT", fOutput.data(), produced);
    } while (fZip.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
}

void PngWriter::WriteChunk(const char* type, const uint8* data, size_t length)
{
    if (fStatus != B_OK)
        return;
    uint8 head[8];
    put_big_endian32(head, uint32(length));
    memcpy(head + 4, type, 4);
    // The checksum covers the type and the data but not the length.
    uLong crc = crc32(0, head + 4, 4);
    // For a null buffer zlib's crc32 returns its start value, which would lose the sum over the
    // type of the empty IEND chunk.
    if (length > 0)
        crc = crc32(crc, data, uInt(length));
    uint8 tail[4];
    put_big_endian32(tail, uint32(crc));
    if (fwrite(head, 1, 8, fFile) != 8 ||
        (length > 0 && fwrite(data, 1, length, fFile) != length) || fwrite(tail, 1, 4, fFile) != 4)
        fStatus = B_IO_ERROR;
}
