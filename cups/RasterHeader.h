#pragma once

#include <SupportDefs.h>

// The fields of a CUPS raster page header that a driver acts on. Sizes and positions are in
// points; the imaging box is left, bottom, right, top, as CUPS gives it, from the floating
// point fields of a version 2 or 3 header when they are set, else from the integer ones,
// else from the Margins and the raster's size.
struct RasterHeader {
    uint32 hwResolution[2];
    float pageSize[2];
    float imagingBox[4];
    uint32 numCopies;
    uint32 collate;
    uint32 width;
    uint32 height;
    uint32 bitsPerColor;
    uint32 bitsPerPixel;
    uint32 bytesPerLine;
    uint32 colorOrder;
    uint32 colorSpace;
    char pageSizeName[64];
};

// cupsColorSpace values.
enum RasterColorSpace : uint32 {
    kRasterGray = 0,
    kRasterRGB = 1,
    kRasterSGray = 18,
    kRasterSRGB = 19,
};
