#pragma once

#include <memory>

#include <Rect.h>
#include <Region.h>
#include <SupportDefs.h>

class BPicture;
class BPositionIO;

// One page record of a spool file: a picture count (int32), then per picture a 48-byte
// header that is skipped, a BPoint that is not used, a BRect in 1/72 inch and the flattened
// picture. The pictures are all drawn with their origin at the page's origin; only the size
// of the union of their rectangles counts.
class PageRecord
{
public:
    // A page with more pictures than this is taken for a damaged one.
    static constexpr int32 kMaxPictures = 65536;

    PageRecord();
    ~PageRecord();
    PageRecord(const PageRecord&) = delete;
    PageRecord& operator=(const PageRecord&) = delete;

    // Reads one record from the stream's position and leaves the stream just after it.
    // B_BAD_DATA for a short record, a negative count or one above kMaxPictures, a
    // rectangle that is not finite or a picture that does not unflatten; B_NO_MEMORY when the
    // pictures cannot be held.
    status_t Read(BPositionIO* stream);

    int32 CountPictures() const { return fCount; }
    const BPicture* PictureAt(int32 index) const;
    // The smallest rectangle enclosing every picture's rectangle; invalid when there is
    // none.
    BRect Frame() const { return fRegion.Frame(); }

private:
    status_t ReadPicture(BPositionIO* stream, int32 index);

    int32 fCount = 0;
    std::unique_ptr<std::unique_ptr<BPicture>[]> fPictures;
    BRegion fRegion;
};
