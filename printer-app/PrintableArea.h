#pragma once

#include <SupportDefs.h>

#include "catalog/PrinterModel.h"
#include "pipeline/PixelBuffer.h"

// The part of a sheet a BJC printer reaches, in dots. The printer puts the first dot of
// the first raster line at the printable area's top left corner, so a page drawn over the
// whole sheet is cut to this area to land where it was drawn.
struct PrintableArea {
    int32 left = 0;
    int32 top = 0;
    int32 columns = 0;
    int32 rows = 0;

    // For a sheet of width by height points at resolution dots per inch.
    static PrintableArea ForSheet(double width, double height, const Margins& margins,
                                  int resolution);

    // The area's pixels within a page drawn over the whole sheet, as the raster passes see a
    // page: width and height one more than the columns and rows they work on. Whatever of
    // the area lies beyond the page is left out.
    PixelBuffer Crop(const PixelBuffer& sheet) const;
};
