/*
 * Reads one page's pictures from a spool stream and replays them into a view. Read fills an entry
 * for each picture and gathers their rectangles; an entry then holds either the picture or just
 * its place in the stream. DrawPicture chooses between the two by whether the picture pointer is
 * null, and for the second kind moves the shared stream and puts it back.
 */
#include "PageRecord.h"

#include <new>

#include <DataIO.h>
#include <Picture.h>
#include <SpoolFormat.h>
#include <View.h>

namespace
{

// A page of text is some hundreds of kilobytes; pictures held are replayed in bands, on
// several threads.
constexpr off_t kMaxHeldPicture = off_t(4) << 20;

} // namespace

PageRecord::PageRecord() = default;

PageRecord::~PageRecord() = default;

const BPicture* PageRecord::PictureAt(int32 index) const
{
    return fEntries[size_t(index)].picture.get();
}

status_t PageRecord::Read(BPositionIO* stream, PictureHolding holding)
{
    fStream = stream;
    BSpoolReader reader(stream);
    int32 count = 0;
    if (status_t status = reader.ReadPictureCount(&count); status != B_OK)
        return status;
    fEntries.reset(new (std::nothrow) Entry[size_t(count)]);
    if (!fEntries)
        return B_NO_MEMORY;
    for (int32 i = 0; i < count; ++i) {
        BRect frame;
        if (status_t status = ReadEntry(&fEntries[size_t(i)], holding, &frame); status != B_OK)
            return status;
        fRegion.Include(frame);
    }
    // Set only after every entry was read, so a first Read that fails leaves the count at 0.
    fCount = count;
    // DrawPicture returns the stream to this position after reading a picture from it.
    fEnd = stream->Position();
    return B_OK;
}

status_t PageRecord::ReadEntry(Entry* entry, PictureHolding holding, BRect* frame)
{
    BSpoolReader reader(fStream);
    spool_picture placement;
    if (holding == PictureHolding::LargeFromStream) {
        // Skipping first gives the picture's start and rectangle, and the distance moved is its
        // size.
        if (status_t status = reader.SkipPicture(&placement, &entry->start); status != B_OK)
            return status;
        *frame = placement.frame;
        // Over 4 MiB the entry keeps only its start, and the stream already stands after the
        // picture.
        if (fStream->Position() - entry->start > kMaxHeldPicture)
            return B_OK;
        // Small enough to hold: go back and read the data just stepped over.
        fStream->Seek(entry->start, SEEK_MODE_SET);
    }
    std::unique_ptr<BPicture> picture(new (std::nothrow) BPicture);
    if (!picture)
        return B_NO_MEMORY;
    status_t status = holding == PictureHolding::LargeFromStream
                          ? (picture->Unflatten(fStream) == B_OK ? B_OK : B_BAD_DATA)
                          : reader.ReadPicture(&placement, picture.get());
    if (status != B_OK)
        return status;
    *frame = placement.frame;
    entry->picture = std::move(picture);
    return B_OK;
}

status_t PageRecord::DrawPicture(int32 index, BView* view) const
{
    const Entry& entry = fEntries[size_t(index)];
    if (entry.picture != nullptr) {
        view->DrawPicture(entry.picture.get());
        // Pixel data is decompressed as it is drawn, and only then found damaged.
        return entry.picture->InitCheck() == B_OK ? B_OK : B_BAD_DATA;
    }
    // This moves the stream shared by the whole record, so pictures left in it must be drawn one
    // at a time.
    status_t status = fStream->Seek(entry.start, SEEK_MODE_SET) == entry.start
                          ? view->DrawFlattenedPicture(fStream, view->PenLocation())
                          : B_BAD_DATA;
    // The position is restored even when drawing failed, and an earlier error is kept over a
    // failed seek.
    if (fStream->Seek(fEnd, SEEK_MODE_SET) != fEnd && status == B_OK)
        status = B_BAD_DATA;
    return status;
}
