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

// A page for the raster passes: columns by rows pixels, rows bytesPerRow apart, in either
// layout.
//
// A page bitmap of bounds (0, 0, W, H) holds W + 1 columns and H + 1 rows, of which the
// raster passes work on the first W - 1 columns of the first H - 1 rows: all but the last
// two of each.
struct PixelBuffer {
    unsigned char* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 columns = 0;
    int32 rows = 0;
    PixelLayout layout = PixelLayout::kBGRX32;

    unsigned char* Row(int32 y) const { return bits + ptrdiff_t(y) * bytesPerRow; }
    int32 ProcessedColumns() const { return columns > 2 ? columns - 2 : 0; }
    int32 ProcessedRows() const { return rows > 2 ? rows - 2 : 0; }
};
