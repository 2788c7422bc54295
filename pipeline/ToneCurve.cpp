#include "ToneCurve.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr int kLightestInkedGray = 240;

} // namespace

ToneCurve::ToneCurve(const ToneSetting& setting)
{
    const double exponent = std::log(setting.halfToneCoverage) / std::log(0.5);
    for (int gray = 0; gray < 256; ++gray) {
        const double coverage = 1.0 - gray / 255.0;
        const double put = setting.inkLimit * std::pow(coverage, exponent);
        const long level = std::lround(255.0 * (1.0 - std::clamp(put, 0.0, 1.0)));
        // The halftoner's error shares are truncated, so grays lighter than about 240 print
        // white: the lightest grays asked keep that much ink, so that highlights do not vanish.
        fLevels[gray] = static_cast<unsigned char>(
            gray == 255 ? 255 : std::min(level, long(kLightestInkedGray)));
    }
}

void ToneCurve::Apply(const PixelBuffer& page) const
{
    const int32 pixelBytes = bytes_per_pixel(page.layout);
    // The fourth byte of a 32-bit pixel holds no colour.
    const int32 colourBytes = std::min(pixelBytes, 3);
    for (int32 y = 0; y < page.rows; ++y) {
        unsigned char* row = page.Row(y);
        for (int32 x = 0; x < page.columns; ++x) {
            unsigned char* pixel = row + ptrdiff_t(x) * pixelBytes;
            for (int32 byte = 0; byte < colourBytes; ++byte)
                pixel[byte] = fLevels[pixel[byte]];
        }
    }
}
