/*
 * Checks a page's size first and then its resolution, and words the first problem found.
 */
#include "RasterLimits.h"

std::string RasterLimits::Problem(uint32 width, uint32 height, uint32 xResolution,
                                  uint32 yResolution)
{
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and slip under
    // the pixel limit.
    if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension ||
        uint64(width) * height > kMaxPixels)
        return "a raster of " + std::to_string(width) + " by " + std::to_string(height) +
               " pixels (at most " + std::to_string(kMaxDimension) + " each way and " +
               std::to_string(kMaxPixels) + " in all)";
    // Both ends are allowed: 72 and 4800 pass, 71 and 4801 do not.
    const auto outside = [](uint32 resolution) {
        return resolution < kMinResolution || resolution > kMaxResolution;
    };
    if (outside(xResolution) || outside(yResolution))
        return "a resolution of " + std::to_string(xResolution) + "x" +
               std::to_string(yResolution) + " dpi (from " + std::to_string(kMinResolution) +
               " to " + std::to_string(kMaxResolution) + " dpi)";
    return {};
}
