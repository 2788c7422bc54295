#pragma once

#include <SupportDefs.h>

#include "catalog/PrinterModel.h"
#include "pipeline/PixelBuffer.h"

// The part of a sheet a BJC printer reaches, in dots from the sheet's top left corner: the
// columns from left up to right and the rows from top up to bottom. Pages come drawn over
// the whole sheet, where a client may have drawn into the edges the printer cannot reach;
// those are made white, and the page keeps the sheet's coordinates, so that it prints
// where `stipple print` prints it.
struct PrintableArea {
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;

    // For a sheet of width by height points at xres by yres dots per inch.
    static PrintableArea ForSheet(double width, double height, const Margins& margins, int xres,
                                  int yres);

    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whites every pixel of the sheet outside the area, in the buffer's layout: all
    // width + 1 columns and height + 1 rows of the buffer.
    void Blank(const PixelBuffer& sheet) const;
};
