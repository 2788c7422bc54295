#include "ColorSeparation.h"

#include <algorithm>

namespace
{

constexpr int32 kFullInk = 255;
constexpr int kLowestLimit = 100;
constexpr int kHighestLimit = 400;

} // namespace

ColorSeparation::ColorSeparation(const ColorPrinting& printing)
    : fInks(printing.inks),
      fLimit(int32(std::clamp(printing.inkLimit, kLowestLimit, kHighestLimit)) * kFullInk / 100)
{
}

void ColorSeparation::Separate(uint8 red, uint8 green, uint8 blue, uint8 ink[kInkPlaneCount]) const
{
    int32 cyan = kFullInk - red;
    int32 magenta = kFullInk - green;
    int32 yellow = kFullInk - blue;
    int32 black = 0;
    if (fInks == InkSet::kFourInks) {
        black = std::min({cyan, magenta, yellow});
        cyan -= black;
        magenta -= black;
        yellow -= black;
    }
    // Black never exceeds one full ink, the lowest limit: only the colour inks give way.
    const int32 colour = cyan + magenta + yellow;
    const int32 room = fLimit - black;
    if (colour > room) {
        cyan = cyan * room / colour;
        magenta = magenta * room / colour;
        yellow = yellow * room / colour;
    }
    ink[int(InkPlane::kBlack)] = uint8(black);
    ink[int(InkPlane::kCyan)] = uint8(cyan);
    ink[int(InkPlane::kMagenta)] = uint8(magenta);
    ink[int(InkPlane::kYellow)] = uint8(yellow);
}
