#include "ColorSeparation.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{

constexpr int kLowestLimit = 100;
constexpr int kHighestLimit = 400;

// Sixteen pixels' bytes of one kind, one to a lane, and the same lanes widened.
using Bytes = uint8 __attribute__((vector_size(16)));
using Shorts = int16 __attribute__((vector_size(16)));
using Words = uint16 __attribute__((vector_size(16)));
using Ints = int32 __attribute__((vector_size(16)));
using Words32 = uint32 __attribute__((vector_size(16)));
using Floats = float __attribute__((vector_size(16)));
using Halves = uint64 __attribute__((vector_size(16)));
constexpr int32 kLanes = 16;

Bytes Load(const unsigned char* from)
{
    Bytes lanes;
    std::memcpy(&lanes, from, sizeof(lanes));
    return lanes;
}

void Store(unsigned char* to, Bytes lanes)
{
    std::memcpy(to, &lanes, sizeof(lanes));
}

bool IsZero(Bytes lanes)
{
    const Halves halves = std::bit_cast<Halves>(lanes);
    return (halves[0] | halves[1]) == 0;
}

Bytes Min(Bytes a, Bytes b)
{
    return a < b ? a : b;
}

// The first (Low) or last (High) eight lanes of a and b, alternately.
Bytes InterleaveLow(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

Bytes InterleaveHigh(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}

// The first (Low) or last (High) eight bytes of a, then those of b.
Bytes LowHalves(Bytes a, Bytes b)
{
    return std::bit_cast<Bytes>(
        __builtin_shufflevector(std::bit_cast<Halves>(a), std::bit_cast<Halves>(b), 0, 2));
}

Bytes HighHalves(Bytes a, Bytes b)
{
    return std::bit_cast<Bytes>(
        __builtin_shufflevector(std::bit_cast<Halves>(a), std::bit_cast<Halves>(b), 1, 3));
}

struct Colours {
    Bytes red, green, blue;
};

// Sixteen pixels' colours: a gray byte is all three.
template <int32 PixelBytes> Colours LoadColours(const unsigned char* pixels)
{
    if constexpr (PixelBytes == 1) {
        const Bytes gray = Load(pixels);
        return {gray, gray, gray};
    }
    // Blue, green, red and a fourth byte a pixel: interleaving pixels four apart, then two
    // apart, then one apart gathers each byte of eight pixels.
    const Bytes p0 = Load(pixels), p1 = Load(pixels + 16), p2 = Load(pixels + 32),
                p3 = Load(pixels + 48);
    const Bytes a0 = InterleaveLow(p0, p1), a1 = InterleaveHigh(p0, p1);
    const Bytes a2 = InterleaveLow(p2, p3), a3 = InterleaveHigh(p2, p3);
    const Bytes b0 = InterleaveLow(a0, a1), b1 = InterleaveHigh(a0, a1);
    const Bytes b2 = InterleaveLow(a2, a3), b3 = InterleaveHigh(a2, a3);
    // Blue then green, and red then the fourth byte, of pixels 0-7 and of pixels 8-15.
    const Bytes blueGreenLow = InterleaveLow(b0, b1), redLow = InterleaveHigh(b0, b1);
    const Bytes blueGreenHigh = InterleaveLow(b2, b3), redHigh = InterleaveHigh(b2, b3);
    return {LowHalves(redLow, redHigh), HighHalves(blueGreenLow, blueGreenHigh),
            LowHalves(blueGreenLow, blueGreenHigh)};
}

template <int32 PixelBytes> bool IsWhite(const unsigned char* pixels)
{
    if constexpr (PixelBytes == 1)
        return IsZero(~Load(pixels));
    // The fourth byte of each pixel is no colour.
    const Bytes colourless = std::bit_cast<Bytes>(Ints{} + int32(0xFF000000));
    const Bytes all = Load(pixels) & Load(pixels + 16) & Load(pixels + 32) & Load(pixels + 48);
    return IsZero(~(all | colourless));
}

// The even and the odd lanes widened, and put back together: the order of lanes is the
// same in and out, and the separation works on each lane alone, so that widening needs no
// shuffle.
Shorts EvenLanes(Bytes lanes)
{
    return std::bit_cast<Shorts>(lanes) & 0xFF;
}

Shorts OddLanes(Bytes lanes)
{
    return std::bit_cast<Shorts>(std::bit_cast<Words>(lanes) >> 8);
}

Bytes Interleaved(Shorts even, Shorts odd)
{
    return std::bit_cast<Bytes>(even | std::bit_cast<Shorts>(std::bit_cast<Words>(odd) << 8));
}

Floats EvenFloats(Shorts lanes)
{
    return __builtin_convertvector(std::bit_cast<Ints>(lanes) & 0xFFFF, Floats);
}

Floats OddFloats(Shorts lanes)
{
    return __builtin_convertvector(std::bit_cast<Ints>(std::bit_cast<Words32>(lanes) >> 16),
                                   Floats);
}

// ink * room / colour, rounded down, in each of eight lanes. The product is below 2^24 and
// so exact in a float, and the quotient's float is never rounded up to the next whole
// number: that is at least 1/colour above it, 1/765 or more, far more than half a float's
// step below 256.
Shorts Scaled(Shorts ink, Shorts room, Shorts colour)
{
    const Ints even =
        __builtin_convertvector(EvenFloats(ink) * EvenFloats(room) / EvenFloats(colour), Ints);
    const Ints odd =
        __builtin_convertvector(OddFloats(ink) * OddFloats(room) / OddFloats(colour), Ints);
    // Lanes that are not scaled may hold more than 16 bits, which must not reach the next.
    return std::bit_cast<Shorts>(std::bit_cast<Words32>(even & 0xFFFF) | std::bit_cast<Words32>(odd)
                                                                             << 16);
}

} // namespace

// What the planes of a row have had so far: each plane's inks ORed, and each ink plus one
// ORed, which leaves only the lowest bit where every ink was 0 or 255.
struct ColorSeparation::Lanes {
    Bytes inked[kInkPlaneCount] = {};
    Bytes partial[kInkPlaneCount] = {};

    void Take(const Bytes inks[kInkPlaneCount])
    {
        for (int p = 0; p < kInkPlaneCount; ++p) {
            inked[p] |= inks[p];
            partial[p] |= inks[p] + 1;
        }
    }

    RowPlanes Planes() const
    {
        RowPlanes planes{0, 0};
        for (int p = 0; p < kInkPlaneCount; ++p) {
            if (IsZero(inked[p]))
                planes.blank |= 1u << p;
            if (IsZero(partial[p] & 0xFE))
                planes.bilevel |= 1u << p;
        }
        return planes;
    }
};

ColorSeparation::ColorSeparation(const ColorPrinting& printing)
    : fInks(printing.inks),
      fLimit(int32(std::clamp(printing.inkLimit, kLowestLimit, kHighestLimit)) * kFullInk / 100),
      fLimitBinds(fLimit < (fInks == InkSet::kFourInks ? 2 : 3) * kFullInk)
{
}

ColorSeparation::RowPlanes ColorSeparation::SeparateRow(const unsigned char* pixels,
                                                        PixelLayout layout, int32 count,
                                                        unsigned char* const planes[]) const
{
    return layout == PixelLayout::kGray8 ? SeparateRowOf<1>(pixels, count, planes)
                                         : SeparateRowOf<4>(pixels, count, planes);
}

template <int32 PixelBytes>
ColorSeparation::RowPlanes ColorSeparation::SeparateRowOf(const unsigned char* pixels, int32 count,
                                                          unsigned char* const planes[]) const
{
    Lanes lanes;
    int32 x = 0;
    for (; x + kLanes <= count; x += kLanes)
        SeparateBlock<PixelBytes>(pixels + size_t(PixelBytes) * size_t(x), planes, x, lanes);
    if (x < count) {
        // The last pixels go as a block of their own, filled up with white, which no plane
        // inks.
        const size_t left = size_t(count - x);
        unsigned char block[kLanes * PixelBytes];
        std::memset(block, 0xFF, sizeof(block));
        std::memcpy(block, pixels + size_t(PixelBytes) * size_t(x), left * PixelBytes);
        unsigned char rows[kInkPlaneCount][kLanes];
        unsigned char* const blockPlanes[kInkPlaneCount] = {rows[0], rows[1], rows[2], rows[3]};
        SeparateBlock<PixelBytes>(block, blockPlanes, 0, lanes);
        for (int p = 0; p < kInkPlaneCount; ++p)
            std::memcpy(planes[p] + x, rows[p], left);
    }
    return lanes.Planes();
}

template <int32 PixelBytes>
inline __attribute__((always_inline)) void
ColorSeparation::SeparateBlock(const unsigned char* pixels, unsigned char* const planes[], int32 x,
                               Lanes& lanes) const
{
    if (IsWhite<PixelBytes>(pixels)) {
        for (int p = 0; p < kInkPlaneCount; ++p)
            Store(planes[p] + x, ~Bytes{});
        return;
    }
    const Colours colours = LoadColours<PixelBytes>(pixels);
    Bytes inks[kInkPlaneCount];
    Bytes& black = inks[int(InkPlane::kBlack)];
    Bytes& cyan = inks[int(InkPlane::kCyan)];
    Bytes& magenta = inks[int(InkPlane::kMagenta)];
    Bytes& yellow = inks[int(InkPlane::kYellow)];
    cyan = ~colours.red;
    magenta = ~colours.green;
    yellow = ~colours.blue;
    black = Bytes{};
    if (fInks == InkSet::kFourInks) {
        black = Min(Min(cyan, magenta), yellow);
        cyan -= black;
        magenta -= black;
        yellow -= black;
    }
    if (fLimitBinds) {
        Shorts even[kInkPlaneCount], odd[kInkPlaneCount];
        for (int p = 0; p < kInkPlaneCount; ++p) {
            even[p] = EvenLanes(inks[p]);
            odd[p] = OddLanes(inks[p]);
        }
        bool limited = false;
        for (Shorts* half : {even, odd}) {
            const Shorts colour = half[int(InkPlane::kCyan)] + half[int(InkPlane::kMagenta)] +
                                  half[int(InkPlane::kYellow)];
            const Shorts room = Shorts{} + int16(fLimit) - half[int(InkPlane::kBlack)];
            const Shorts over = colour > room;
            if (IsZero(std::bit_cast<Bytes>(over)))
                continue;
            limited = true;
            // Lanes within the limit divide by one, safely, and keep their inks.
            const Shorts divisor = over ? colour : Shorts{} + 1;
            for (int p = int(InkPlane::kCyan); p < kInkPlaneCount; ++p)
                half[p] = over ? Scaled(half[p], room, divisor) : half[p];
        }
        if (limited)
            for (int p = int(InkPlane::kCyan); p < kInkPlaneCount; ++p)
                inks[p] = Interleaved(even[p], odd[p]);
    }
    lanes.Take(inks);
    for (int p = 0; p < kInkPlaneCount; ++p)
        Store(planes[p] + x, ~inks[p]);
}
