/*
 * Converts a sheet size and margins from points to a rectangle of printer dots, and whitens the
 * pixels of a bitmap outside that rectangle. ForSheet leaves the rectangle unclamped; Blank fits
 * it to the buffer it is given.
 */
#include "PrintableArea.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{

constexpr double kPointsPerInch = 72;
constexpr unsigned char kWhite = 0xFF;

int32 ToDots(double points, int resolution)
{
    // Rounds to the nearest dot and takes a negative length as 0; 10 points at 360 dpi give 50
    // dots.
    return int32(std::lround(std::max(points, 0.0) * resolution / kPointsPerInch));
}

} // namespace

PrintableArea PrintableArea::ForSheet(double width, double height, const Margins& margins, int xres,
                                      int yres)
{
    PrintableArea area;
    area.left = ToDots(margins.left, xres);
    area.top = ToDots(margins.top, yres);
    area.right = ToDots(width - margins.right, xres);
    area.bottom = ToDots(height - margins.bottom, yres);
    return area;
}

void PrintableArea::Blank(const PixelBuffer& sheet) const
{
    const size_t pixelBytes = size_t(bytes_per_pixel(sheet.layout));
    const size_t rowBytes = size_t(sheet.columns) * pixelBytes;
    const int32 first = std::clamp(top, 0, sheet.rows);
    // With bottom at or above top, end equals first and all rows turn white.
    const int32 end = std::clamp(std::max(bottom, first), 0, sheet.rows);
    const size_t leftBytes = size_t(std::clamp(left, 0, sheet.columns)) * pixelBytes;
    // Kept at or past leftBytes, so the unsigned rowBytes - rightStart cannot wrap and a reversed
    // area whitens the whole row.
    const size_t rightStart =
        std::max(size_t(std::clamp(right, 0, sheet.columns)) * pixelBytes, leftBytes);
    for (int32 y = 0; y < sheet.rows; y++) {
        unsigned char* row = sheet.Row(y);
        if (y < first || y >= end) {
            memset(row, kWhite, rowBytes);
            continue;
        }
        memset(row, kWhite, leftBytes);
        memset(row + rightStart, kWhite, rowBytes - rightStart);
    }
}
