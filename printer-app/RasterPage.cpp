#include "RasterPage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <cups/raster.h>

#include <Bitmap.h>

namespace
{

constexpr uint32 kWhitePixel = 0xFFFFFFFF;

// A page bitmap pixel of gray level v: blue, green and red v, the fourth byte as a white
// page has it.
inline uint32 GrayPixel(uint32 v)
{
    return 0xFF000000 | v << 16 | v << 8 | v;
}

} // namespace

RasterPage::RasterPage(const Margins& margins, int resolution)
    : fMargins(margins), fResolution(resolution)
{
}

status_t RasterPage::Start(const cups_page_header2_s& header)
{
    const cups_cspace_t space = header.cupsColorSpace;
    if (header.cupsBitsPerPixel != 8 || header.cupsColorOrder != CUPS_ORDER_CHUNKED ||
        (space != CUPS_CSPACE_SW && space != CUPS_CSPACE_W))
        return B_BAD_TYPE;

    const uint32 xres = header.HWResolution[0];
    const uint32 yres = header.HWResolution[1];
    if (xres == 0 || yres == 0 || header.cupsWidth == 0 || header.cupsHeight == 0 ||
        header.cupsWidth > uint32(BBitmap::kMaxDimension) ||
        header.cupsHeight > uint32(BBitmap::kMaxDimension) ||
        header.cupsBytesPerLine != header.cupsWidth)
        return B_BAD_DATA;
    const double width = double(header.cupsWidth) * 72 / xres;
    const double height = double(header.cupsHeight) * 72 / yres;
    fArea = PrintableArea::ForSheet(width, height, fMargins, fResolution);
    if (fArea.columns <= 0 || fArea.rows <= 0)
        return B_BAD_DATA;
    if (status_t status = Allocate(fArea.columns, fArea.rows); status != B_OK)
        return status;

    // The sheet's dot x at the printer's resolution shows the raster's dot at the same place.
    fSourceColumn.resize(size_t(fArea.columns));
    for (int32 c = 0; c < fArea.columns; c++) {
        const uint64 x = uint64(fArea.left + c) * xres / uint64(fResolution);
        fSourceColumn[size_t(c)] = x < header.cupsWidth ? int32(x) : -1;
    }
    fSourceLines = header.cupsHeight;
    fYResolution = yres;
    fLinesSeen = 0;
    fRowsWritten = 0;
    return B_OK;
}

status_t RasterPage::Allocate(int32 columns, int32 rows)
{
    // The bitmap has a column and a row more than the raster passes work on, white.
    const int64 width = int64(columns) + 1;
    const int64 height = int64(rows) + 1;
    if (width > BBitmap::kMaxDimension || height > BBitmap::kMaxDimension ||
        width * height > BBitmap::kMaxPixels)
        return B_BAD_DATA;
    if (columns != fAllocatedColumns || rows != fAllocatedRows) {
        fPixels.reset(new (std::nothrow) uint32[size_t(width * height)]);
        if (!fPixels) {
            fAllocatedColumns = fAllocatedRows = 0;
            return B_NO_MEMORY;
        }
        fAllocatedColumns = columns;
        fAllocatedRows = rows;
    }
    uint32* lastRow = fPixels.get() + size_t(rows) * size_t(width);
    std::fill(lastRow, lastRow + width, kWhitePixel);
    return B_OK;
}

void RasterPage::WriteLine(uint32 y, const unsigned char* line)
{
    if (y != fLinesSeen || y >= fSourceLines)
        return;
    fLinesSeen++;
    // Sheet rows r with r * yres / resolution == y show this line.
    const int64 firstSheetRow = (int64(y) * fResolution + fYResolution - 1) / fYResolution;
    const int64 endSheetRow = (int64(y + 1) * fResolution + fYResolution - 1) / fYResolution;
    const int32 first = int32(std::max<int64>(firstSheetRow - fArea.top, 0));
    const int32 end = int32(std::min<int64>(endSheetRow - fArea.top, fArea.rows));
    if (first >= end)
        return;
    const size_t stride = size_t(fArea.columns) + 1;
    uint32* row = fPixels.get() + size_t(first) * stride;
    ConvertLine(line, row);
    row[fArea.columns] = kWhitePixel;
    for (int32 r = first + 1; r < end; r++)
        memcpy(fPixels.get() + size_t(r) * stride, row, stride * sizeof(uint32));
    fRowsWritten = end;
}

void RasterPage::ConvertLine(const unsigned char* line, uint32* row) const
{
    const int32* source = fSourceColumn.data();
    for (int32 c = 0; c < fArea.columns; c++)
        row[c] = source[c] < 0 ? kWhitePixel : GrayPixel(line[source[c]]);
}

status_t RasterPage::Finish(PixelBuffer* page)
{
    if (fLinesSeen < fSourceLines)
        return B_BAD_DATA;
    const size_t stride = size_t(fArea.columns) + 1;
    std::fill(fPixels.get() + size_t(fRowsWritten) * stride,
              fPixels.get() + size_t(fArea.rows) * stride, kWhitePixel);
    *page = {reinterpret_cast<unsigned char*>(fPixels.get()), int32(stride * sizeof(uint32)),
             fArea.columns + 1, fArea.rows + 1};
    return B_OK;
}
