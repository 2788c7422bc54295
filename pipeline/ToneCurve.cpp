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
    if (page.layout == PixelLayout::kGray8) {
        for (int32 y = 0; y < page.rows; ++y) {
            unsigned char* row = page.Row(y);
            for (int32 x = 0; x < page.columns; ++x)
                row[x] = fLevels[row[x]];
        }
        return;
    }
    // White stays white: the runs of white of a page of text cost a compare a pixel.
    for (int32 y = 0; y < page.rows; ++y) {
        auto* pixel = reinterpret_cast<uint32*>(page.Row(y));
        for (int32 x = 0; x < page.columns; ++x)
            pixel[x] = Pixel(pixel[x]);
    }
}
