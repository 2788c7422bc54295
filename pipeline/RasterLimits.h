#pragma once

#include <string>

#include <Bitmap.h>
#include <SupportDefs.h>

// What a page of raster a front-end reads (CUPS raster, PWG or Apple raster) may be, checked
// from its header before any of its lines is read, so that a few bytes of header cannot make
// a reader decode, or a printer scale, more than a page's worth: at most kMaxDimension
// columns and lines and kMaxPixels pixels, the kit's largest bitmap, at a resolution from
// kMinResolution to kMaxResolution each way.
struct RasterLimits {
    static constexpr uint32 kMaxDimension = uint32(BBitmap::kMaxDimension);
    static constexpr uint64 kMaxPixels = uint64(BBitmap::kMaxPixels);
    static constexpr uint32 kMinResolution = 72;
    static constexpr uint32 kMaxResolution = 4800;

    // What is wrong with a page of width by height pixels at the resolution given, in words
    // that finish "the page header gives ...", or an empty string when it is within bounds.
    static std::string Problem(uint32 width, uint32 height, uint32 xResolution, uint32 yResolution);
};
