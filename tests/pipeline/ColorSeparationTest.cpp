#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "pipeline/ColorSeparation.h"

namespace
{

// A row's planes, each with a guard past its count of bytes.
struct Planes {
    static constexpr unsigned char kGuard = 0x5A;
    static constexpr size_t kGuardBytes = 16;

    explicit Planes(int32 count)
    {
        for (auto& plane : bytes)
            plane.assign(size_t(count) + kGuardBytes, kGuard);
        for (int p = 0; p < kInkPlaneCount; ++p)
            rows[p] = bytes[size_t(p)].data();
    }

    std::array<std::vector<unsigned char>, kInkPlaneCount> bytes;
    unsigned char* rows[kInkPlaneCount];
};

// Separates a row of BGRX pixels, or of gray ones, and checks every byte against Separate
// and that nothing past the row is written.
ColorSeparation::RowPlanes ExpectSeparatedAsEachPixel(const ColorSeparation& separation,
                                                      const std::vector<unsigned char>& pixels,
                                                      PixelLayout layout, Planes& planes)
{
    const int32 count = int32(pixels.size()) / bytes_per_pixel(layout);
    const ColorSeparation::RowPlanes row =
        separation.SeparateRow(pixels.data(), layout, count, planes.rows);
    for (int32 x = 0; x < count; ++x) {
        const unsigned char* pixel = &pixels[size_t(x) * size_t(bytes_per_pixel(layout))];
        uint8 ink[kInkPlaneCount];
        if (layout == PixelLayout::kGray8)
            separation.Separate(pixel[0], pixel[0], pixel[0], ink);
        else
            separation.Separate(pixel[2], pixel[1], pixel[0], ink);
        for (int p = 0; p < kInkPlaneCount; ++p)
            if (planes.rows[p][x] != 255 - ink[p]) {
                ADD_FAILURE() << "plane " << p << " of (" << int(pixel[2]) << ", " << int(pixel[1])
                              << ", " << int(pixel[0]) << "): " << int(planes.rows[p][x])
                              << ", not " << 255 - ink[p];
                return row;
            }
    }
    for (const auto& plane : planes.bytes)
        for (size_t i = size_t(count); i < plane.size(); ++i)
            EXPECT_EQ(plane[i], Planes::kGuard) << "written past the row at " << i;
    return row;
}

const ColorPrinting kPrintings[] = {
    {InkSet::kFourInks, 100},  {InkSet::kFourInks, 150},  {InkSet::kFourInks, 200},
    {InkSet::kThreeInks, 100}, {InkSet::kThreeInks, 200}, {InkSet::kThreeInks, 300},
};

// A pixel of these inks before black takes their common part, in blue, green, red and a
// fourth byte that is no colour.
void AddPixel(std::vector<unsigned char>& pixels, int cyan, int magenta, int yellow)
{
    pixels.insert(pixels.end(), {uint8(255 - yellow), uint8(255 - magenta), uint8(255 - cyan),
                                 uint8(cyan * 37 + yellow)});
}

// In rows of an odd length, so that rows start anywhere in a block and end in a part one.
void ExpectRowsSeparatedAsEachPixel(const ColorSeparation& separation,
                                    const std::vector<unsigned char>& pixels)
{
    constexpr size_t kRowBytes = 4093 * 4;
    for (size_t first = 0; first < pixels.size() && !testing::Test::HasFailure();
         first += kRowBytes) {
        const std::vector<unsigned char> row(
            pixels.begin() + ptrdiff_t(first),
            pixels.begin() + ptrdiff_t(std::min(first + kRowBytes, pixels.size())));
        Planes planes(int32(row.size() / 4));
        ExpectSeparatedAsEachPixel(separation, row, PixelLayout::kBGRX32, planes);
    }
}

// Where the colour inks exceed the room the limit leaves beside black, a division scales
// them down: every ink against every total of the colour inks and every room. With four
// inks black takes the least ink of the three and leaves two, cyan and magenta here; with
// three, the room is the limit.
TEST(ColorSeparationTest, InksOverTheLimitScaleAsSeparateScalesThem)
{
    std::vector<unsigned char> pixels;
    for (int black = 0; black < 256; ++black)
        for (int cyan = black; cyan < 256; ++cyan)
            for (int magenta = black; magenta < 256; ++magenta)
                AddPixel(pixels, cyan, magenta, black);
    // Transparency film's limit, the lowest of a medium.
    ExpectRowsSeparatedAsEachPixel(ColorSeparation({InkSet::kFourInks, 150}), pixels);
    pixels.clear();
    for (int cyan = 0; cyan < 256; ++cyan)
        for (int rest = 0; rest <= 2 * 255; ++rest)
            AddPixel(pixels, cyan, std::min(rest, 255), std::max(rest - 255, 0));
    std::vector<unsigned char> grays(256);
    for (int v = 0; v < 256; ++v)
        grays[size_t(v)] = uint8(v);
    for (int limit : {100, 200, 300}) {
        SCOPED_TRACE(limit);
        const ColorSeparation separation({InkSet::kThreeInks, limit});
        ExpectRowsSeparatedAsEachPixel(separation, pixels);
        Planes planes(256);
        ExpectSeparatedAsEachPixel(separation, grays, PixelLayout::kGray8, planes);
    }
}

// A row of runs of white, black, grays, primaries and any colour: what the row reports of
// each plane is what it left there, at any length.
TEST(ColorSeparationTest, ARowSaysWhichPlanesItLeftBlankOrBilevel)
{
    std::mt19937 random(7);
    const uint8 kinds[][3] = {{255, 255, 255}, {0, 0, 0},   {128, 128, 128}, {255, 0, 0},
                              {0, 255, 255},   {0, 0, 255}, {255, 255, 0}};
    int blankSeen = 0, bilevelSeen = 0;
    for (int i = 0; i < 400; ++i) {
        const ColorPrinting& printing = kPrintings[size_t(i) % std::size(kPrintings)];
        const ColorSeparation separation(printing);
        const PixelLayout layout = i % 5 == 4 ? PixelLayout::kGray8 : PixelLayout::kBGRX32;
        const int32 count = 1 + int32(random() % (i < 100 ? 20 : 300));
        // Mostly runs of two or three kinds, so that some planes stay blank or bilevel.
        const size_t kindCount = 1 + random() % 3;
        size_t chosen[3] = {random() % std::size(kinds), random() % std::size(kinds),
                            random() % std::size(kinds)};
        std::vector<unsigned char> pixels;
        size_t kind = chosen[0];
        for (int32 x = 0; x < count; ++x) {
            if (random() % 9 == 0)
                kind = chosen[random() % kindCount];
            const bool any = i % 7 == 6 && random() % 50 == 0;
            const uint8 b = any ? uint8(random()) : kinds[kind][2];
            const uint8 g = any ? uint8(random()) : kinds[kind][1];
            const uint8 r = any ? uint8(random()) : kinds[kind][0];
            if (layout == PixelLayout::kGray8)
                pixels.push_back(g);
            else
                pixels.insert(pixels.end(), {b, g, r, uint8(random())});
        }
        Planes planes(count);
        const ColorSeparation::RowPlanes row =
            ExpectSeparatedAsEachPixel(separation, pixels, layout, planes);
        for (int p = 0; p < kInkPlaneCount; ++p) {
            bool blank = true, bilevel = true;
            for (int32 x = 0; x < count; ++x) {
                blank &= planes.rows[p][x] == 0xFF;
                bilevel &= planes.rows[p][x] == 0xFF || planes.rows[p][x] == 0;
            }
            ASSERT_EQ((row.blank >> p & 1) != 0, blank) << "row " << i << " plane " << p;
            ASSERT_EQ((row.bilevel >> p & 1) != 0, bilevel) << "row " << i << " plane " << p;
            blankSeen += blank;
            bilevelSeen += bilevel && !blank;
        }
    }
    // The rows reach both answers for both questions.
    EXPECT_GT(blankSeen, 100);
    EXPECT_GT(bilevelSeen, 100);
}

} // namespace
