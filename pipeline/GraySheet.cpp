/*
 * Fills one reused buffer from the top down, with fRowsDone marking where the unfinished rows
 * begin. Start resets that mark but leaves old pixels in place, so PlaceRow and Finish must whiten
 * whatever the caller will not fill.
 */
#include "GraySheet.h"

#include <cstring>
#include <sys/mman.h>

#include <Bitmap.h>

namespace
{

constexpr unsigned char kWhite = 0xFF;
constexpr size_t kHugePage = size_t(2) << 20;

// Megabytes touched for the first time: in huge pages where the kernel has them, a
// page's first touch takes a few dozen faults instead of tens of thousands.
unsigned char* allocate_page_memory(size_t size)
{
    // aligned_alloc takes a multiple of the alignment, so 3 MB becomes 4 MB.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* data = std::aligned_alloc(kHugePage, rounded);
    if (data != nullptr)
        madvise(data, rounded, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(data);
}

} // namespace

status_t GraySheet::Start(int32 width, int32 height)
{
    if (width < 0 || height < 0 || width + 1 > BBitmap::kMaxDimension ||
        height + 1 > BBitmap::kMaxDimension ||
        (double(width) + 1) * (double(height) + 1) > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    const size_t bytes = (size_t(width) + 1) * (size_t(height) + 1);
    if (bytes > fCapacity) {
        fPixels.reset(allocate_page_memory(bytes));
        // The old buffer is gone even on failure; capacity 0 makes the next Start allocate again.
        fCapacity = fPixels ? bytes : 0;
        if (!fPixels)
            return B_NO_MEMORY;
    }
    fWidth = width;
    fHeight = height;
    fBytesPerRow = size_t(width) + 1;
    fRowsDone = 0;
    return B_OK;
}

void GraySheet::WhiteRowsUpTo(int32 end)
{
    if (end > fRowsDone)
        memset(Row(fRowsDone), kWhite, size_t(end - fRowsDone) * fBytesPerRow);
    fRowsDone = end > fRowsDone ? end : fRowsDone;
}

unsigned char* GraySheet::PlaceRow(int32 y, int32 left, int32 count)
{
    WhiteRowsUpTo(y);
    unsigned char* row = Row(y);
    memset(row, kWhite, size_t(left));
    // With width 99, left 10 and count 50, bytes 0-9 and 60-99 turn white; 10-59 hold stale data
    // until the caller fills them.
    memset(row + left + count, kWhite, fBytesPerRow - size_t(left + count));
    fRowsDone = y + 1;
    return row + left;
}

PixelBuffer GraySheet::Finish()
{
    WhiteRowsUpTo(fHeight + 1);
    return {fPixels.get(), int32(fBytesPerRow), fWidth + 1, fHeight + 1, PixelLayout::kGray8};
}
