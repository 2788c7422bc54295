#include "ColorSeparation.h"

#include <algorithm>

namespace
{

constexpr int kLowestLimit = 100;
constexpr int kHighestLimit = 400;

} // namespace

ColorSeparation::ColorSeparation(const ColorPrinting& printing)
    : fInks(printing.inks),
      fLimit(int32(std::clamp(printing.inkLimit, kLowestLimit, kHighestLimit)) * kFullInk / 100)
{
}
