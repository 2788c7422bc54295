#pragma once

#include <random>
#include <string>
#include <vector>

#include "pipeline/PixelBuffer.h"

// A gray page of (W + 1) by (H + 1) bytes, its rows padded beyond the pixels, and the same page
// in the 32-bit layout, which must halftone and print as it does.
struct GrayPage {
    GrayPage(int32 w, int32 h, int32 padding)
        : width(w), height(h), bytesPerRow(w + 1 + padding),
          bytes(size_t(bytesPerRow) * size_t(h + 1), 0x77)
    {
    }
    PixelBuffer Pixels()
    {
        return {bytes.data(), bytesPerRow, width + 1, height + 1, PixelLayout::kGray8};
    }
    unsigned char& At(int32 x, int32 y)
    {
        return bytes[size_t(y) * size_t(bytesPerRow) + size_t(x)];
    }

    // Rows of 4 * (W + 1) bytes: each gray byte v as (v, v, v) and the fourth byte given.
    std::vector<unsigned char> Expanded(unsigned char fourth) const
    {
        std::vector<unsigned char> pixels;
        pixels.reserve(size_t(width + 1) * size_t(height + 1) * 4);
        for (int32 y = 0; y <= height; ++y)
            for (int32 x = 0; x <= width; ++x) {
                const unsigned char v = bytes[size_t(y) * size_t(bytesPerRow) + size_t(x)];
                pixels.insert(pixels.end(), {v, v, v, fourth});
            }
        return pixels;
    }

    int32 width, height, bytesPerRow;
    std::vector<unsigned char> bytes;
};

struct GrayPageCase {
    std::string name;
    GrayPage page;
};

// The pages a gray page and its 32-bit form are compared on: text-like pages of black marks
// on white (a light gray row now and then, whose errors run on through the black and white
// below it), black and white with bytes one away from black and white, gradients, a photo
// over text, noise, odd widths, widths below a block of 16, and one processed row.
inline std::vector<GrayPageCase> gray_page_cases()
{
    std::mt19937 random(8);
    auto page = [&](const char* name, int32 w, int32 h, int32 padding, auto paint) {
        GrayPageCase c{name, GrayPage(w, h, padding)};
        for (int32 y = 0; y <= h; ++y)
            for (int32 x = 0; x <= w; ++x)
                c.page.At(x, y) = static_cast<unsigned char>(paint(x, y));
        return c;
    };
    auto text = [](int32 x, int32 y) { return (x / 2 + y / 3) % 5 == 0 ? 0x00 : 0xFF; };
    auto noise = [&](int32, int32) { return random(); };
    return {
        page("text", 300, 200, 0, text),
        page("text with a light row", 333, 160, 3,
             [&](int32 x, int32 y) { return y % 12 == 3 ? 128 + random() % 128 : text(x, y); }),
        page("black and white near misses", 100, 64, 0,
             [&](int32, int32) {
                 static constexpr unsigned char kNear[] = {0x00, 0xFF, 0x00, 0xFF, 0x01, 0xFE};
                 return kNear[random() % 6];
             }),
        page("gradient", 257, 100, 1, [](int32 x, int32 y) { return (x * 7 + y * 3) % 256; }),
        page("photo over text", 130, 90, 0,
             [&](int32 x, int32 y) { return y < 40 ? 96 + (x * 3 + y * 5) % 128 : text(x, y); }),
        page("noise", 701, 37, 5, noise),
        page("odd width 17", 17, 40, 0, noise),
        page("width 9", 9, 50, 2, noise),
        page("width 2", 2, 30, 0, noise),
        page("one row", 500, 2, 0, noise),
    };
}
