#pragma once

#include <memory>

#include <Rect.h>
#include <Region.h>
#include <SupportDefs.h>

class BPicture;
class BPositionIO;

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
    // pictures cannot be held.
    status_t Read(BPositionIO* stream);

    int32 CountPictures() const { return fCount; }
    const BPicture* PictureAt(int32 index) const;
    // The smallest rectangle enclosing every picture's rectangle; invalid when there is
    // none.
    BRect Frame() const { return fRegion.Frame(); }

private:
    int32 fCount = 0;
    std::unique_ptr<std::unique_ptr<BPicture>[]> fPictures;
    BRegion fRegion;
};
