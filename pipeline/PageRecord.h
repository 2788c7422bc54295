#pragma once

#include <sys/types.h>

#include <memory>

#include <Rect.h>
#include <Region.h>
#include <SupportDefs.h>

class BPicture;
class BPositionIO;
class BView;

// How a page record's pictures are read: every one held whole, checked and ready to replay,
// or those too large to hold cheaply (a page of photographs is tens of megabytes) stepped
// over and replayed from the stream when they are drawn, their data read as it is drawn.
enum class PictureHolding { Whole, LargeFromStream };

// One page record of a spool file (kit/print/SpoolFormat.h): its pictures, all drawn with
// their origin at the page's origin; only the size of the union of their rectangles counts.
class PageRecord
{
public:
    PageRecord();
    ~PageRecord();
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    // Reads one record from the stream's position and leaves the stream just after it.
    // B_BAD_DATA for a damaged record (BSpoolReader says what that is); B_NO_MEMORY when the
    // pictures cannot be held. A picture left in the stream is checked only as it is drawn,
    // so the stream must outlive the drawing.
    status_t Read(BPositionIO* stream, PictureHolding holding = PictureHolding::Whole);

    int32 CountPictures() const { return fCount; }
    // A picture held whole; null for one left in the stream.
    const BPicture* PictureAt(int32 index) const;
    // Replays the picture at the view's pen; B_BAD_DATA when it turns out damaged as it is
    // drawn. The stream is left just after the record again.
    status_t DrawPicture(int32 index, BView* view) const;
    // The smallest rectangle enclosing every picture's rectangle; invalid when there is
    // none.
    BRect Frame() const { return fRegion.Frame(); }

private:
    struct Entry {
        std::unique_ptr<BPicture> picture;
        off_t start = 0; // of a picture left in the stream
    };

    status_t ReadEntry(Entry* entry, PictureHolding holding, BRect* frame);

    int32 fCount = 0;
    std::unique_ptr<Entry[]> fEntries;
    BRegion fRegion;
    BPositionIO* fStream = nullptr;
    off_t fEnd = 0;
};
