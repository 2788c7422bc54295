#pragma once

#include <cstddef>

#include <SupportDefs.h>

// How a page's pixels lie in memory.
enum class PixelLayout {
    // Four bytes a pixel: blue, green, red and one byte with no colour, as the page bitmap
    // holds them.
    kBGRX32,
    // One byte a pixel, its gray level, as 8-bit gray raster comes: a byte v is the pixel
    // (v, v, v) of the 32-bit layout, and halftones and prints as that pixel does.
    kGray8,
};

constexpr int32 bytes_per_pixel(PixelLayout layout)
{
    return layout == PixelLayout::kGray8 ? 1 : 4;
}

// A page for the raster passes, rows bytesPerRow apart, in either layout.
//
// width and height are W and H, the bounds' width and height rounded up: the buffer holds
// W + 1 columns and H + 1 rows, of which the raster passes work on the first W - 1 columns
// of the first H - 1 rows.
struct PixelBuffer {
    unsigned char* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;
    PixelLayout layout = PixelLayout::kBGRX32;

    unsigned char* Row(int32 y) const { return bits + ptrdiff_t(y) * bytesPerRow; }
    int32 ProcessedColumns() const { return width > 1 ? width - 1 : 0; }
    int32 ProcessedRows() const { return height > 1 ? height - 1 : 0; }
};
