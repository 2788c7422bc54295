#include "PrintableArea.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr double kPointsPerInch = 72;

int32 ToDots(double points, int resolution)
{
    return int32(std::lround(std::max(points, 0.0) * resolution / kPointsPerInch));
}

} // namespace

PrintableArea PrintableArea::ForSheet(double width, double height, const Margins& margins,
                                      int resolution)
{
    PrintableArea area;
    area.left = ToDots(margins.left, resolution);
    area.top = ToDots(margins.top, resolution);
    area.columns = ToDots(width - margins.left - margins.right, resolution);
    area.rows = ToDots(height - margins.top - margins.bottom, resolution);
    return area;
}

PixelBuffer PrintableArea::Crop(const PixelBuffer& sheet) const
{
    const int32 columnsLeft = std::max(sheet.ProcessedColumns() - left, 0);
    const int32 rowsLeft = std::max(sheet.ProcessedRows() - top, 0);
    const int32 width = std::min(columns, columnsLeft);
    const int32 height = std::min(rows, rowsLeft);
    if (width == 0 || height == 0)
        return {sheet.bits, sheet.bytesPerRow, 0, 0};
    return {sheet.Row(top) + ptrdiff_t(left) * 4, sheet.bytesPerRow, width + 1, height + 1};
}
