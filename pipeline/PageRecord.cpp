#include "PageRecord.h"

#include <cmath>
#include <new>

#include <DataIO.h>
#include <Picture.h>
#include <Point.h>

namespace
{

constexpr off_t kPictureHeaderSize = 48;

bool is_finite(const BRect& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

} // namespace

PageRecord::PageRecord() = default;

PageRecord::~PageRecord() = default;

const BPicture* PageRecord::PictureAt(int32 index) const
{
    return fPictures[size_t(index)].get();
}

status_t PageRecord::Read(BPositionIO* stream)
{
    int32 count = 0;
    if (stream->ReadExactly(&count, sizeof(count)) != B_OK)
        return B_BAD_DATA;
    if (count < 0 || count > kMaxPictures)
        return B_BAD_DATA;
    fPictures.reset(new (std::nothrow) std::unique_ptr<BPicture>[size_t(count)]);
    if (!fPictures)
        return B_NO_MEMORY;
    for (int32 i = 0; i < count; ++i) {
        const status_t status = ReadPicture(stream, i);
        if (status != B_OK)
            return status;
    }
    fCount = count;
    return B_OK;
}

status_t PageRecord::ReadPicture(BPositionIO* stream, int32 index)
{
    BPoint point;
    BRect rect;
    if (stream->Seek(kPictureHeaderSize, SEEK_MODE_CURRENT) < 0 ||
        stream->ReadExactly(&point, sizeof(point)) != B_OK ||
        stream->ReadExactly(&rect, sizeof(rect)) != B_OK || !is_finite(rect))
        return B_BAD_DATA;
    std::unique_ptr<BPicture> picture(new (std::nothrow) BPicture);
    if (!picture)
        return B_NO_MEMORY;
    if (picture->Unflatten(stream) != B_OK)
        return B_BAD_DATA;
    fPictures[size_t(index)] = std::move(picture);
    fRegion.Include(rect);
    return B_OK;
}
