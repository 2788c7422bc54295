#pragma once

#include <cstddef>

#include <SupportDefs.h>

// A page in the 32-bit layout the page bitmap uses: four bytes a pixel, blue, green, red and
// one byte with no colour, rows bytesPerRow apart.
//
// width and height are W and H, the bounds' width and height rounded up: the buffer holds
// W + 1 columns and H + 1 rows, of which the raster passes work on the first W - 1 columns
// of the first H - 1 rows.
struct PixelBuffer {
    unsigned char* bits = nullptr;
    int32 bytesPerRow = 0;
    int32 width = 0;
    int32 height = 0;

    unsigned char* Row(int32 y) const { return bits + ptrdiff_t(y) * bytesPerRow; }
    int32 ProcessedColumns() const { return width > 1 ? width - 1 : 0; }
    int32 ProcessedRows() const { return height > 1 ? height - 1 : 0; }
};
