#include "RasterPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <cups/raster.h>

#include "catalog/MediaSize.h"
#include "pipeline/RasterLimits.h"

namespace
{

constexpr unsigned char kWhite = 0xFF;

// length dots at resolution, in dots at the printer's, rounded up as the driver rounds a
// page bitmap's bounds.
int64 ScaledUp(uint32 length, uint32 resolution, int printerResolution)
{
    return (int64(length) * printerResolution + resolution - 1) / resolution;
}

// The longer side of the largest sheet the printers take, in points, and a point more for
// a raster rounded up to whole dots.
double LongestSheetSide()
{
    double longest = 0;
    for (const MediaSize& size : bjc_media_sizes())
        longest = std::max({longest, size.width, size.height});
    return longest + 1;
}

// An enumerated field of a page header as it was read, which may be a value the enumeration
// does not name.
template <typename Field> uint32 RawValue(const Field& field)
{
    static_assert(sizeof(Field) == sizeof(uint32));
    uint32 value;
    memcpy(&value, &field, sizeof value);
    return value;
}

// A raster's length in points.
double Points(uint32 dots, uint32 resolution)
{
    return double(dots) * 72 / resolution;
}

std::string Inches(double points)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", points / 72);
    return text;
}

} // namespace

RasterPage::RasterPage(const Margins& margins, int resolution)
    : fMargins(margins), fResolution(resolution)
{
}

status_t RasterPage::Check(const cups_page_header2_s& header)
{
    const uint32 space = RawValue(header.cupsColorSpace);
    if (header.cupsBitsPerPixel != 8 || RawValue(header.cupsColorOrder) != CUPS_ORDER_CHUNKED ||
        (space != CUPS_CSPACE_SW && space != CUPS_CSPACE_W))
        return Fail(B_BAD_TYPE, "The raster is not 8-bit gray.");
    if (header.cupsBytesPerLine != header.cupsWidth)
        return Fail(B_BAD_DATA, "The page header's bytes per line do not match its width.");
    const uint32 xres = header.HWResolution[0];
    const uint32 yres = header.HWResolution[1];
    if (const std::string problem =
            RasterLimits::Problem(header.cupsWidth, header.cupsHeight, xres, yres);
        !problem.empty())
        return Fail(B_BAD_DATA, "The page header gives " + problem + ".");
    const double sheetWidth = Points(header.cupsWidth, xres);
    const double sheetHeight = Points(header.cupsHeight, yres);
    if (std::max(sheetWidth, sheetHeight) > LongestSheetSide())
        return Fail(B_BAD_DATA, "The raster page is " + Inches(sheetWidth) + " by " +
                                    Inches(sheetHeight) +
                                    " inches, larger than any sheet the printer takes.");
    return B_OK;
}

status_t RasterPage::Start(const cups_page_header2_s& header)
{
    if (const status_t status = Check(header); status != B_OK)
        return status;
    const uint32 xres = header.HWResolution[0];
    const uint32 yres = header.HWResolution[1];
    const int64 width = ScaledUp(header.cupsWidth, xres, fResolution);
    const int64 height = ScaledUp(header.cupsHeight, yres, fResolution);
    fArea = PrintableArea::ForSheet(Points(header.cupsWidth, xres), Points(header.cupsHeight, yres),
                                    fMargins, fResolution);
    if (fArea.IsEmpty())
        return Fail(B_BAD_DATA, "The raster page is smaller than the printer's margins.");
    if (status_t status = fSheet.Start(int32(width), int32(height)); status != B_OK)
        return Fail(status, status == B_NO_MEMORY
                                ? "No memory for the page."
                                : "The raster page is larger than the largest page bitmap.");
    fWidth = int32(width);
    fHeight = int32(height);
    fLeft = std::clamp(fArea.left, 0, fWidth + 1);
    fRight = std::clamp(fArea.right, fLeft, fWidth + 1);

    // The sheet's dot at column c shows the raster's dot at the same place; the columns
    // outside the printable area stay white.
    fSourceColumn.assign(size_t(fWidth) + 1, -1);
    for (int32 c = fLeft; c < fRight; c++) {
        const uint64 x = uint64(c) * xres / uint64(fResolution);
        if (x < header.cupsWidth)
            fSourceColumn[size_t(c)] = int32(x);
    }
    fSameColumns = xres == uint32(fResolution);
    fSourceWidth = int32(header.cupsWidth);
    fSourceLines = header.cupsHeight;
    fYResolution = yres;
    fLinesSeen = 0;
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
    const int32 first = int32(std::max<int64>(firstSheetRow, fArea.top));
    const int32 end = int32(std::min<int64>({endSheetRow, fArea.bottom, fHeight + 1}));
    if (first >= end)
        return;
    const int32 columns = fRight - fLeft;
    unsigned char* row = fSheet.PlaceRow(first, fLeft, columns);
    ConvertLine(line, row);
    for (int32 r = first + 1; r < end; r++)
        memcpy(fSheet.PlaceRow(r, fLeft, columns), row, size_t(columns));
}

// The printable columns of the line, from the sheet's column fLeft on.
void RasterPage::ConvertLine(const unsigned char* line, unsigned char* row) const
{
    if (fSameColumns) {
        // The raster's columns are the sheet's.
        const int32 right = std::max(fLeft, std::min(fRight, fSourceWidth));
        std::copy(line + fLeft, line + right, row);
        std::fill(row + (right - fLeft), row + (fRight - fLeft), kWhite);
        return;
    }
    const int32* source = fSourceColumn.data();
    for (int32 c = fLeft; c < fRight; c++)
        row[c - fLeft] = source[c] < 0 ? kWhite : line[source[c]];
}

status_t RasterPage::Fail(status_t status, std::string problem)
{
    fProblem = std::move(problem);
    return status;
}

status_t RasterPage::Finish(PixelBuffer* page)
{
    if (fLinesSeen < fSourceLines)
        return B_BAD_DATA;
    *page = fSheet.Finish();
    return B_OK;
}
