/*
 * Builds the bitmap of one sheet, at the printer's resolution, from the lines of a raster page
 * that may have another resolution. Check judges a header, Start sets up the printable area and
 * the column map from it, WriteLine places the lines in order, and Finish hands over the bitmap
 * once all of them have come. Scaling repeats or drops whole dots and lines, without blending. One
 * object serves page after page, with Start resetting the state; after a failed Check or Start the
 * reason is in fProblem.
 */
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
    // Worked in 64 bits so the product does not overflow. 101 dots at 300 dpi become 122 at 360
    // dpi, since 121.2 is rounded up.
    return (int64(length) * printerResolution + resolution - 1) / resolution;
}

// The longer side of the largest sheet the printers take, in points, and a point more for
// a raster rounded up to whole dots.
double LongestSheetSide()
{
    // Both sides are compared, as either may be the longer; the result bounds the longer side of a
    // page, whichever way it lies.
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
    // Copies the bytes because loading an out-of-range value as the enumeration itself may be
    // undefined behaviour.
    memcpy(&value, &field, sizeof value);
    return value;
}

// A raster's length in points.
double Points(uint32 dots, uint32 resolution)
{
    return double(dots) * 72 / resolution;
}

// Used for messages only: 612 points read as 8.5.
std::string Inches(double points)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f", points / 72);
    return text;
}

} // namespace

RasterPage::RasterPage(const Margins& margins, int xres, int yres)
    : fMargins(margins), fXResolution(xres), fYResolution(yres)
{
}

// Changes nothing but the problem text, so a page that will not be printed can be checked without
// touching the sheet.
status_t RasterPage::Check(const cups_page_header2_s& header)
{
    const uint32 space = RawValue(header.cupsColorSpace);
    const bool gray =
        header.cupsBitsPerPixel == 8 && (space == CUPS_CSPACE_SW || space == CUPS_CSPACE_W);
    const bool rgb =
        header.cupsBitsPerPixel == 24 && header.cupsBitsPerColor == 8 && space == CUPS_CSPACE_SRGB;
    if (RawValue(header.cupsColorOrder) != CUPS_ORDER_CHUNKED || !(gray || rgb))
        return Fail(B_BAD_TYPE, kUntakenType);
    // Multiplied in 64 bits so that a huge width cannot wrap round to a matching number. An RGB
    // line of 2550 dots needs 7650 bytes. WriteLine relies on this when it indexes a line by
    // column.
    if (header.cupsBytesPerLine != uint64(header.cupsWidth) * (rgb ? 3 : 1))
        return Fail(B_BAD_DATA, "The page header's bytes per line do not match its width.");
    const uint32 xres = header.HWResolution[0];
    const uint32 yres = header.HWResolution[1];
    // Comes before the conversions to points below, which divide by the resolutions.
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
    // Repeated here so that Start does not depend on the caller having called Check.
    if (const status_t status = Check(header); status != B_OK)
        return status;
    const uint32 xres = header.HWResolution[0];
    const uint32 yres = header.HWResolution[1];
    const int64 width = ScaledUp(header.cupsWidth, xres, fXResolution);
    const int64 height = ScaledUp(header.cupsHeight, yres, fYResolution);
    fArea = PrintableArea::ForSheet(Points(header.cupsWidth, xres), Points(header.cupsHeight, yres),
                                    fMargins, fXResolution, fYResolution);
    if (fArea.IsEmpty())
        return Fail(B_BAD_DATA, "The raster page is smaller than the printer's margins.");
    const PixelLayout layout =
        header.cupsBitsPerPixel == 24 ? PixelLayout::kBGRX32 : PixelLayout::kGray8;
    if (status_t status = fSheet.Start(int32(width), int32(height), layout); status != B_OK)
        return Fail(status, status == B_NO_MEMORY
                                ? "No memory for the page."
                                : "The raster page is larger than the largest page bitmap.");
    fWidth = int32(width);
    fHeight = int32(height);
    // Columns run from 0 to fWidth inclusive, one more than the width, hence the + 1. Clamping
    // fRight to at least fLeft keeps the column count from going negative.
    fLeft = std::clamp(fArea.left, 0, fWidth + 1);
    fRight = std::clamp(fArea.right, fLeft, fWidth + 1);

    // The sheet's dot at column c shows the raster's dot at the same place; the columns
    // outside the printable area stay white.
    fSourceColumn.assign(size_t(fWidth) + 1, -1);
    for (int32 c = fLeft; c < fRight; c++) {
        // Rounds down: from 300 to 360 dpi, sheet columns 6 and 7 both show raster dot 5.
        const uint64 x = uint64(c) * xres / uint64(fXResolution);
        // A column past the raster's last dot keeps -1, which the placing methods turn into white.
        if (x < header.cupsWidth)
            fSourceColumn[size_t(c)] = int32(x);
    }
    // Equal horizontal resolutions let the placing methods copy runs of dots and leave the map
    // alone; the vertical resolution does not matter for this.
    fSameColumns = xres == uint32(fXResolution);
    fSourceWidth = int32(header.cupsWidth);
    fSourceLines = header.cupsHeight;
    fSourceYResolution = yres;
    fLinesSeen = 0;
    return B_OK;
}

void RasterPage::WriteLine(uint32 y, const unsigned char* line)
{
    // Lines count only in order from 0. A repeat is ignored; after a gap the later lines are
    // ignored too, so Finish reports the page as incomplete.
    if (y != fLinesSeen || y >= fSourceLines)
        return;
    fLinesSeen++;
    // Sheet rows r with r * yres / resolution == y show this line.
    const int64 firstSheetRow =
        (int64(y) * fYResolution + fSourceYResolution - 1) / fSourceYResolution;
    const int64 endSheetRow =
        (int64(y + 1) * fYResolution + fSourceYResolution - 1) / fSourceYResolution;
    const int32 first = int32(std::max<int64>(firstSheetRow, fArea.top));
    const int32 end = int32(std::min<int64>({endSheetRow, fArea.bottom, fHeight + 1}));
    // The line has no row in the printable area, but it was counted above, as Finish needs.
    if (first >= end)
        return;
    if (fSheet.Layout() == PixelLayout::kGray8)
        PlaceGrayLine(line, first, end);
    else
        PlaceRgbLine(line, first, end);
}

// The printable columns of the line on the sheet's rows [first, end).
void RasterPage::PlaceGrayLine(const unsigned char* line, int32 first, int32 end)
{
    const int32 columns = fRight - fLeft;
    unsigned char* row = fSheet.PlaceRow(first, fLeft, columns);
    if (fSameColumns) {
        // The raster's columns are the sheet's.
        const int32 right = std::max(fLeft, std::min(fRight, fSourceWidth));
        // right is at least fLeft, so a raster that ends left of the printable area copies nothing
        // and the fill whitens the whole run.
        std::copy(line + fLeft, line + right, row);
        std::fill(row + (right - fLeft), row + columns, kWhite);
    } else {
        const int32* source = fSourceColumn.data();
        for (int32 c = fLeft; c < fRight; c++)
            row[c - fLeft] = source[c] < 0 ? kWhite : line[source[c]];
    }
    // The first row is built once and copied to the others, so row has to remain readable while
    // PlaceRow gives out later ones.
    for (int32 r = first + 1; r < end; r++)
        memcpy(fSheet.PlaceRow(r, fLeft, columns), row, size_t(columns));
}

void RasterPage::PlaceRgbLine(const unsigned char* line, int32 first, int32 end)
{
    int32 count;
    const unsigned char* rgb;
    if (fSameColumns) {
        // The raster's columns are the sheet's; those past its width stay white.
        count = std::max(fLeft, std::min(fRight, fSourceWidth)) - fLeft;
        // Three bytes to a dot, starting at the first printable column.
        rgb = line + size_t(fLeft) * 3;
    } else {
        count = fRight - fLeft;
        // The buffer is a member, so its memory is reused from line to line. The line is scaled
        // once here and then placed on each of its rows.
        fScaledLine.resize(size_t(count) * 3);
        const int32* source = fSourceColumn.data();
        unsigned char* scaled = fScaledLine.data();
        for (int32 c = fLeft; c < fRight; c++, scaled += 3) {
            if (source[c] < 0)
                std::fill(scaled, scaled + 3, kWhite);
            else
                memcpy(scaled, line + size_t(source[c]) * 3, 3);
        }
        rgb = fScaledLine.data();
    }
    for (int32 r = first; r < end; r++)
        fSheet.PlaceRgbRow(r, fLeft, count, rgb);
}

// Stores the text and passes the status through, so a check can record its reason and return in
// one statement.
status_t RasterPage::Fail(status_t status, std::string problem)
{
    fProblem = std::move(problem);
    return status;
}

status_t RasterPage::Finish(PixelBuffer* page)
{
    // Leaves *page untouched and sets no problem text; the caller words its own message with the
    // page number.
    if (fLinesSeen < fSourceLines)
        return B_BAD_DATA;
    *page = fSheet.Finish();
    return B_OK;
}
