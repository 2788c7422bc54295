/*
 * Turns drawing calls into operations, each a code, a payload size and its fields, with numbers
 * stored little-endian. Write runs Begin, one Put for each field and then End, which fills in the
 * size Begin left at zero. Bytes gather in fOps; when there is an output stream, a large bitmap or
 * picture first pushes the held bytes out and then goes to the stream itself. Offsets count both
 * parts together, so fOutput.written has to grow with whatever reaches the stream.
 */
#include "PictureWriter.h"

#include <cstring>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <Picture.h>
#include <Region.h>
#include <Shape.h>

#include "BitmapEncoder.h"

namespace
{

// Bitmaps and pictures smaller than this are held with the rest of a recording even when it
// goes into a stream: a page of text draws many small ones.
constexpr size_t kMinWrittenOut = size_t(1) << 20;

} // namespace

PictureWriter::PictureWriter(std::vector<uint8>& ops, status_t& status, PictureOutput& output)
    : fOps(ops), fStatus(status), fOutput(output)
{
}

// Operations are placed by their offset among all of the recording's bytes, written or held.
size_t PictureWriter::Begin(PictureOp op)
{
    size_t start = Size();
    Put(uint32(op));
    Put(uint32(0));
    return start;
}

void PictureWriter::End(size_t start)
{
    // An operation partly written out cannot be taken back; the failure sticks all the same.
    const bool held = start >= fOutput.written;
    if (fStatus == B_OK && kPictureHeaderSize + Size() > kMaxPictureSize)
        Fail(B_NO_MEMORY);
    if (fStatus != B_OK) {
        // Cuts the failed operation off, so that the held bytes still end with a whole one.
        if (held)
            fOps.resize(start - fOutput.written);
        return;
    }
    uint8 payload[4];
    // The payload size leaves out the operation's own header: for SetHighColor it is 4, the four
    // colour bytes.
    store_le32(payload, uint32(Size() - start - kPictureOpHeaderSize));
    if (held) {
        std::memcpy(fOps.data() + (start - fOutput.written) + 4, payload, 4);
        return;
    }
    // An operation that began at offset 100 and was pushed out has its size field at 104 from the
    // start of the operations in the stream.
    const off_t at = fOutput.start + off_t(start) + 4;
    if (fOutput.stream->WriteAt(at, payload, 4) != 4)
        Fail(B_IO_ERROR);
}

bool PictureWriter::WritesOut(size_t size)
{
    if (fOutput.stream == nullptr || size < kMinWrittenOut || fStatus != B_OK)
        return false;
    // The held bytes have to go first to keep the operations in order. They include the header of
    // the operation being written, which is why End may have to fill in its size in the stream.
    if (fOutput.stream->WriteExactly(fOps.data(), fOps.size()) != B_OK) {
        Fail(B_IO_ERROR);
        return false;
    }
    fOutput.written += fOps.size();
    fOps.clear();
    return true;
}

void PictureWriter::Fail(status_t status)
{
    if (fStatus == B_OK)
        fStatus = status;
}

void PictureWriter::PutBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8*>(data);
    fOps.insert(fOps.end(), bytes, bytes + size);
}

void PictureWriter::Put(uint32 value)
{
    uint8 bytes[4];
    store_le32(bytes, value);
    PutBytes(bytes, 4);
}

void PictureWriter::Put(float value)
{
    // Stores the bits of the float, not its value converted to an integer: 1.0 becomes 0x3F800000.
    uint32 bits;
    std::memcpy(&bits, &value, 4);
    Put(bits);
}

void PictureWriter::Put(BPoint point)
{
    Put(point.x);
    Put(point.y);
}

void PictureWriter::Put(BRect rect)
{
    Put(rect.left);
    Put(rect.top);
    Put(rect.right);
    Put(rect.bottom);
}

void PictureWriter::Put(rgb_color color)
{
    uint8 bytes[4] = {color.red, color.green, color.blue, color.alpha};
    PutBytes(bytes, 4);
}

void PictureWriter::Put(const pattern& p)
{
    PutBytes(p.data, sizeof p.data);
}

void PictureWriter::Put(std::string_view text)
{
    Put(uint32(text.size()));
    PutBytes(text.data(), text.size());
}

void PictureWriter::Put(const std::vector<BPoint>& points)
{
    Put(uint32(points.size()));
    for (BPoint point : points)
        Put(point);
}

void PictureWriter::Put(const BShape& shape)
{
    Put(uint32(shape.Ops().size()));
    Put(uint32(shape.Points().size()));
    for (BShape::Op op : shape.Ops())
        fOps.push_back(uint8(op));
    for (BPoint point : shape.Points())
        Put(point);
}

void PictureWriter::Put(const BRegion& region)
{
    // Refused before the count is written; End then takes back what the operation has put so far.
    if (uint32(region.CountRects()) > kMaxClipRects) {
        Fail(B_BAD_VALUE);
        return;
    }
    Put(uint32(region.CountRects()));
    for (int32 i = 0; i < region.CountRects(); i++)
        Put(region.RectAt(i));
}

void PictureWriter::Put(const BBitmap& bitmap)
{
    if (WritesOut(size_t(bitmap.BitsLength()))) {
        size_t size = 0;
        status_t status = BitmapEncoder::Write(bitmap, fOutput.stream, &size);
        fOutput.written += size;
        if (status != B_OK)
            Fail(status);
        return;
    }
    // WritesOut also returns false when an earlier or its own failure has stuck, so false alone
    // does not mean that the bitmap should be held.
    if (fStatus != B_OK)
        return;
    if (status_t status = BitmapEncoder::Append(bitmap, fOps); status != B_OK)
        Fail(status);
}

void PictureWriter::Put(const BPicture& picture)
{
    // Flattened straight onto the operations: a page's picture can be tens of megabytes.
    class Appender : public BDataIO
    {
    public:
        explicit Appender(std::vector<uint8>& out) : fOut(out) {}
        ssize_t Write(const void* data, size_t size) override
        {
            const auto* bytes = static_cast<const uint8*>(data);
            fOut.insert(fOut.end(), bytes, bytes + size);
            return ssize_t(size);
        }

    private:
        std::vector<uint8>& fOut;
    };
    const ssize_t size = picture.FlattenedSize();
    // A negative size is the picture's error code, which becomes the failure of this recording.
    if (size < 0) {
        Fail(status_t(size));
        return;
    }
    if (WritesOut(size_t(size))) {
        if (status_t status = picture.Flatten(fOutput.stream); status != B_OK)
            Fail(status);
        fOutput.written += size_t(size);
        return;
    }
    if (fStatus != B_OK)
        return;
    fOps.reserve(fOps.size() + size_t(size));
    Appender appender(fOps);
    if (status_t status = picture.Flatten(&appender); status != B_OK)
        Fail(status);
}
