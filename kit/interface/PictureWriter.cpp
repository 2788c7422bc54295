/*
 * Serialises drawing calls into a picture's byte vector, each as a code, a payload size and the
 * payload. Write brackets the field Puts between Begin, which leaves the size at zero, and End,
 * which fills it in or cuts the whole operation off again. Failures meet in the status shared with
 * the picture, so a Put that fails midway leaves its partial bytes for End to remove.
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

PictureWriter::PictureWriter(std::vector<uint8>& ops, status_t& status) : fOps(ops), fStatus(status)
{
}

size_t PictureWriter::Begin(PictureOp op)
{
    size_t start = fOps.size();
    Put(uint32(op));
    Put(uint32(0));
    return start;
}

void PictureWriter::End(size_t start)
{
    // A field failed after Begin; cutting back to start keeps the stream ending on a whole
    // operation.
    if (fStatus != B_OK) {
        fOps.resize(start);
        return;
    }
    size_t payload = fOps.size() - start - kPictureOpHeaderSize;
    // The limit covers the flattened picture, so the header that is not in fOps counts too.
    if (kPictureHeaderSize + fOps.size() > kMaxPictureSize) {
        fOps.resize(start);
        Fail(B_NO_MEMORY);
        return;
    }
    store_le32(fOps.data() + start + 4, uint32(payload));
}

void PictureWriter::Fail(status_t status)
{
    // The first cause is kept; later failures do not overwrite it.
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
    // Copying the bits keeps the float exact and sends it through the same little-endian path as
    // the integers.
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
    // Both counts come before the data because the two lists differ in entry size: one byte per
    // op, two floats per point.
    Put(uint32(shape.Ops().size()));
    Put(uint32(shape.Points().size()));
    for (BShape::Op op : shape.Ops())
        fOps.push_back(uint8(op));
    for (BPoint point : shape.Points())
        Put(point);
}

void PictureWriter::Put(const BRegion& region)
{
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
    // A negative size is an error code, passed on as the failure.
    if (size < 0) {
        Fail(status_t(size));
        return;
    }
    // Reserving the full size first spares the large vector repeated regrowth while Flatten
    // appends.
    fOps.reserve(fOps.size() + size_t(size));
    Appender appender(fOps);
    if (status_t status = picture.Flatten(&appender); status != B_OK)
        Fail(status);
}
