/*
 * Checks how one row of pixels becomes a packed line of dots and then a compressed one. Build runs
 * both steps on a row, Pack for the plain bits and BuildScanLine for the compressed bytes, and the
 * tests compare them with worked results. Dots fill each byte from its highest bit down, and the
 * last pixel of a row is not examined. The gray layout must place its dots where the 32-bit layout
 * does.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pipeline/PackBits.h"
#include "pipeline/ScanLinePacker.h"

namespace
{

using Bytes = std::vector<unsigned char>;

// A white row of width pixels, with only as many bytes as the width needs, so that a read
// past its end shows under AddressSanitizer.
struct Row {
    explicit Row(int width) : pixels(size_t(width) * 4, 0xFF) {}
    Row& Black(std::initializer_list<int> columns)
    {
        for (int x : columns)
            pixels[size_t(x) * 4] = pixels[size_t(x) * 4 + 1] = pixels[size_t(x) * 4 + 2] = 0;
        return *this;
    }
    Row& BlackRange(int from, int to)
    {
        // The range is half open: BlackRange(0, 8) blackens pixels 0 to 7.
        for (int x = from; x < to; ++x)
            Black({x});
        return *this;
    }
    std::vector<unsigned char> pixels;
};

struct Packed {
    Bytes line;
    Bytes compressed;
    int result;
};

Packed Build(int width, const Row& row)
{
    ScanLinePacker packer(width, PixelLayout::kBGRX32);
    EXPECT_EQ(packer.InitCheck(), B_OK);
    Packed out;
    out.line.resize(size_t(packer.PackedLength()));
    packer.Pack(row.pixels.data(), out.line.data());
    // The extra byte keeps the buffer from being empty when the longest line is 0 bytes.
    out.compressed.resize(size_t(packer.MaxLineSize()) + 1);
    out.result = packer.BuildScanLine(row.pixels.data(), out.compressed.data());
    // A negative result must not reach resize as a huge size; it stays in result, where the caller
    // compares it.
    out.compressed.resize(size_t(std::max(out.result, 0)));
    return out;
}

TEST(ScanLinePacker, WorkedExamples)
{
    struct Case {
        const char* name;
        int width;
        Row row;
        Bytes line;
        Bytes compressed;
    };
    // With width 9 and pixels 0 to 7 black, the line is FF 00 and its single closing zero is kept,
    // giving 01 FF 00. A row without dots gives 0 bytes even when its line is one 00 byte, which
    // PackBits alone would keep. The line of width 3060 is too long to list, so its empty entry
    // skips that comparison and its size is checked below.
    const Case cases[] = {
        {"width 0", 0, Row(0), {}, {}},
        {"width 1 examines nothing", 1, Row(1).Black({0}), {0x00}, {}},
        {"width 10, black 0 1 8", 10, Row(10).Black({0, 1, 8}), {0xC0, 0x80}, {0x01, 0xC0, 0x80}},
        {"width 9, black 0 to 7", 9, Row(9).BlackRange(0, 8), {0xFF, 0x00}, {0x01, 0xFF, 0x00}},
        {"width 17, black 0 to 15",
         17,
         Row(17).BlackRange(0, 16),
         {0xFF, 0xFF, 0x00},
         {0xFF, 0xFF, 0x00, 0x00}},
        {"last pixel is never read", 8, Row(8).Black({7}), {0x00}, {}},
        {"width 3060, only pixel 0", 3060, Row(3060).Black({0}), {}, {0x00, 0x80}},
    };
    for (const Case& c : cases) {
        const Packed packed = Build(c.width, c.row);
        if (!c.line.empty()) {
            EXPECT_EQ(packed.line, c.line) << c.name;
        }
        EXPECT_EQ(packed.compressed, c.compressed) << c.name;
        EXPECT_EQ(packed.result, int(c.compressed.size())) << c.name;
    }
    const Packed wide = Build(3060, Row(3060).Black({0}));
    EXPECT_EQ(wide.line.size(), 383u);
}

TEST(ScanLinePacker, OnlyTheFirstByteOfAPixelDecides)
{
    Row row(10);
    row.pixels[0] = 0x00; // blue 00 under white green and red: black
    row.pixels[4 * 1 + 1] = row.pixels[4 * 1 + 2] = 0x00; // blue FF: white
    // Level 01 is nearly black but still white here, because a dot needs exactly 00.
    row.pixels[4 * 2] = 0x01;
    const Packed packed = Build(10, row);
    EXPECT_EQ(packed.line, (Bytes{0x80, 0x00}));
}

TEST(ScanLinePacker, EveryBitLandsInPlace)
{
    for (int width = 2; width <= 40; ++width) {
        // Stops before the last pixel, which would give no dot.
        for (int x = 0; x < width - 1; ++x) {
            const Packed packed = Build(width, Row(width).Black({x}));
            Bytes expected(size_t((width + 7) / 8), 0);
            // Pixel 9, for example, belongs in byte 1 as 0x80 >> 1 = 0x40.
            expected[size_t(x / 8)] = static_cast<unsigned char>(0x80 >> (x % 8));
            ASSERT_EQ(packed.line, expected) << "width " << width << " pixel " << x;
            ASSERT_GT(packed.result, 0);
        }
    }
}

// On a gray row only a 00 byte is a dot: every other level, 01 and 80 included, is white,
// whatever its neighbours, and every dot lands where it does on a 32-bit row.
TEST(ScanLinePacker, GrayRowsDotOnlyTheZeroBytes)
{
    std::mt19937 random(3);
    for (int width = 2; width <= 40; ++width) {
        for (int x = 0; x < width - 1; ++x) {
            // Exactly width bytes, so that a read past the row shows under AddressSanitizer.
            Bytes row(static_cast<size_t>(width));
            // Levels 1 to 255 everywhere, so that the zero set next is the one dot of the row.
            for (unsigned char& byte : row)
                byte = static_cast<unsigned char>(1 + random() % 255);
            row[size_t(x)] = 0x00;
            ScanLinePacker packer(width, PixelLayout::kGray8);
            Bytes line(size_t(packer.PackedLength()));
            ASSERT_TRUE(packer.Pack(row.data(), line.data()));
            EXPECT_EQ(line, Build(width, Row(width).Black({x})).line)
                << "width " << width << " pixel " << x;
        }
    }
    // The loop fills bytes 0 to 254 with the levels 1 to 255. Byte 255 stays 0, but as the last
    // pixel it is not read, so Pack finds no dot and returns false.
    Bytes levels(256);
    for (int v = 1; v < 256; ++v)
        levels[size_t(v - 1)] = static_cast<unsigned char>(v);
    ScanLinePacker packer(256, PixelLayout::kGray8);
    Bytes line(size_t(packer.PackedLength()));
    EXPECT_FALSE(packer.Pack(levels.data(), line.data()));
    EXPECT_EQ(line, Bytes(32, 0));
}

} // namespace
