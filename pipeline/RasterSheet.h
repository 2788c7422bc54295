#pragma once

#include <cstdlib>
#include <memory>

#include <SupportDefs.h>

#include "PixelBuffer.h"

// A page of a whole sheet, as a front-end that reads raster places the raster's rows on it:
// W + 1 by H + 1 pixels for a sheet W by H dots, as the driver's page bitmap has them, white
// (0xFF bytes) wherever no row is placed. The sheet is 8-bit gray for gray raster, or in the
// page bitmap's 32-bit layout for colour raster. Rows are placed in order, each at its row
// and columns; the page prints as the driver's page bitmap of those pixels. The memory is
// kept for the next sheet that fits in it.
class RasterSheet
{
public:
    // A new sheet of width by height dots in that layout: B_BAD_DATA for one larger than the
    // kit's largest bitmap, B_NO_MEMORY when its memory cannot be had.
    status_t Start(int32 width, int32 height, PixelLayout layout = PixelLayout::kGray8);
    PixelLayout Layout() const { return fLayout; }
    // Row y, white outside the columns [left, left + count), for the caller to fill those
    // columns in the sheet's layout; the rows after the last row placed and before y are
    // white. The columns must lie within the sheet's width + 1, y after the last row placed
    // and within its height.
    unsigned char* PlaceRow(int32 y, int32 left, int32 count);
    // As PlaceRow, on a 32-bit sheet, with count pixels of 8-bit RGB (red, green and blue
    // bytes) in those columns.
    void PlaceRgbRow(int32 y, int32 left, int32 count, const unsigned char* rgb);
    // The page for the raster passes, the rows after the last one placed white.
    PixelBuffer Finish();

private:
    struct FreeDeleter {
        void operator()(unsigned char* data) const { std::free(data); }
    };

    unsigned char* Row(int32 y) const { return fPixels.get() + size_t(y) * fBytesPerRow; }
    void WhiteRowsUpTo(int32 end);

    int32 fWidth = 0;
    int32 fHeight = 0;
    PixelLayout fLayout = PixelLayout::kGray8;
    size_t fBytesPerPixel = 1;
    size_t fBytesPerRow = 0;
    int32 fRowsDone = 0; // the row after the last one placed or whited
    std::unique_ptr<unsigned char, FreeDeleter> fPixels;
    size_t fCapacity = 0;
};
