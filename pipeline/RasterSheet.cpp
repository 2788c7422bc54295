/*
 * Builds a page in one block of memory, top to bottom. Start sizes the block and resets the row
 * counter, each placed row first whites the gap above it, and Finish whites the rest. Reused
 * memory still holds the old sheet, so this whitening is what clears it.
 */
#include "RasterSheet.h"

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
    // aligned_alloc wants a size that is a multiple of the alignment: 3 MB becomes 4 MB. The
    // madvise result is ignored, as the call is only a hint.
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* data = std::aligned_alloc(kHugePage, rounded);
    if (data != nullptr)
        madvise(data, rounded, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(data);
}

} // namespace

status_t RasterSheet::Start(int32 width, int32 height, PixelLayout layout)
{
    if (width < 0 || height < 0 || width + 1 > BBitmap::kMaxDimension ||
        height + 1 > BBitmap::kMaxDimension ||
        (double(width) + 1) * (double(height) + 1) > double(BBitmap::kMaxPixels))
        return B_BAD_DATA;
    const size_t bytesPerPixel = size_t(bytes_per_pixel(layout));
    const size_t bytes = (size_t(width) + 1) * (size_t(height) + 1) * bytesPerPixel;
    if (bytes > fCapacity) {
        fPixels.reset(allocate_page_memory(bytes));
        // A capacity of 0 after a failure makes the next Start allocate again instead of using a
        // null block.
        fCapacity = fPixels ? bytes : 0;
        if (!fPixels)
            return B_NO_MEMORY;
    }
    fWidth = width;
    fHeight = height;
    fLayout = layout;
    fBytesPerPixel = bytesPerPixel;
    fBytesPerRow = (size_t(width) + 1) * bytesPerPixel;
    fRowsDone = 0;
    return B_OK;
}

void RasterSheet::WhiteRowsUpTo(int32 end)
{
    if (end > fRowsDone)
        memset(Row(fRowsDone), kWhite, size_t(end - fRowsDone) * fBytesPerRow);
    fRowsDone = end > fRowsDone ? end : fRowsDone;
}

unsigned char* RasterSheet::PlaceRow(int32 y, int32 left, int32 count)
{
    WhiteRowsUpTo(y);
    unsigned char* row = Row(y);
    const size_t start = size_t(left) * fBytesPerPixel;
    const size_t end = size_t(left + count) * fBytesPerPixel;
    // On a gray sheet 100 dots wide a row is 101 bytes: left 10 and count 50 white bytes 0 to 9
    // and 60 to 100. The caller must fill 10 to 59, which may hold old data.
    memset(row, kWhite, start);
    memset(row + end, kWhite, fBytesPerRow - end);
    fRowsDone = y + 1;
    return row + start;
}

// The 32-bit layout holds blue, green and red in that order; the fourth byte stays white.
void RasterSheet::PlaceRgbRow(int32 y, int32 left, int32 count, const unsigned char* rgb)
{
    unsigned char* pixel = PlaceRow(y, left, count);
    for (int32 x = 0; x < count; ++x, pixel += 4, rgb += 3) {
        pixel[0] = rgb[2];
        pixel[1] = rgb[1];
        pixel[2] = rgb[0];
        pixel[3] = kWhite;
    }
}

PixelBuffer RasterSheet::Finish()
{
    WhiteRowsUpTo(fHeight + 1);
    return {fPixels.get(), int32(fBytesPerRow), fWidth + 1, fHeight + 1, fLayout};
}
