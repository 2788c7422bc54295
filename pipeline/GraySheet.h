#pragma once

#include <cstdlib>
#include <memory>

#include <SupportDefs.h>

#include "PixelBuffer.h"

// An 8-bit gray page of a whole sheet, as a front-end that reads raster places the raster's
// rows on it: W + 1 by H + 1 pixels for a sheet W by H dots, as the driver's page bitmap has
// them, white wherever no row is placed. Rows are placed in order, each at its row and
// columns; the page prints as the driver's page bitmap of those grays. The memory is kept
// for the next sheet that fits in it.
class GraySheet
{
public:
    // A new sheet of width by height dots: B_BAD_DATA for one larger than the kit's largest
    // bitmap, B_NO_MEMORY when its memory cannot be had.
    status_t Start(int32 width, int32 height);
    // Row y, white outside the columns [left, left + count), for the caller to fill those
    // columns; the rows after the last row placed and before y are white. The columns must
    // lie within the sheet's width + 1, y after the last row placed and within its height.
    unsigned char* PlaceRow(int32 y, int32 left, int32 count);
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
    size_t fBytesPerRow = 0;
    int32 fRowsDone = 0; // the row after the last one placed or whited
    std::unique_ptr<unsigned char, FreeDeleter> fPixels;
    size_t fCapacity = 0;
};
