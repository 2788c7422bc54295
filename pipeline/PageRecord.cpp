#include "PageRecord.h"

#include <new>

#include <Picture.h>
#include <SpoolFormat.h>

PageRecord::PageRecord() = default;

PageRecord::~PageRecord() = default;

const BPicture* PageRecord::PictureAt(int32 index) const
{
    return fPictures[size_t(index)].get();
}

status_t PageRecord::Read(BPositionIO* stream)
{
    BSpoolReader reader(stream);
    int32 count = 0;
    if (status_t status = reader.ReadPictureCount(&count); status != B_OK)
        return status;
    fPictures.reset(new (std::nothrow) std::unique_ptr<BPicture>[size_t(count)]);
    if (!fPictures)
        return B_NO_MEMORY;
    for (int32 i = 0; i < count; ++i) {
        std::unique_ptr<BPicture> picture(new (std::nothrow) BPicture);
        if (!picture)
            return B_NO_MEMORY;
        spool_picture placement;
        if (status_t status = reader.ReadPicture(&placement, picture.get()); status != B_OK)
            return status;
        fPictures[size_t(i)] = std::move(picture);
        fRegion.Include(placement.frame);
    }
    fCount = count;
    return B_OK;
}
