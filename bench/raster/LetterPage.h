#pragma once

#include <cstring>
#include <random>
#include <vector>

#include "pipeline/PixelBuffer.h"

// A letter page at 360 dpi as the rasterizer leaves it: bounds (0, 0, 3060, 3960), so
// 3061 by 3961 pixels of four bytes, or of one gray byte as the CUPS filter has it (noise is
// then gray noise, a colour picture its gray levels).
class LetterPage
{
public:
    enum class Kind { White, Text, Noise, Gradient, PhotoAndText, ColourPhotoAndText };

    // The last coordinates, not counts: loops run through them inclusively and sizes add 1.
    static constexpr int32 kWidth = 3060;
    static constexpr int32 kHeight = 3960;

    explicit LetterPage(Kind kind, PixelLayout layout = PixelLayout::kBGRX32)
        : fLayout(layout), fBytesPerRow(bytes_per_pixel(layout) * (kWidth + 1)),
          fPristine(size_t(fBytesPerRow) * (kHeight + 1)), fBytes(fPristine.size())
    {
        std::mt19937 random(1);
        const size_t pixelBytes = size_t(bytes_per_pixel(layout));
        unsigned char pixel[4];
        for (int32 y = 0; y <= kHeight; ++y)
            for (int32 x = 0; x <= kWidth; ++x) {
                Paint(kind, x, y, random, pixel);
                if (layout == PixelLayout::kGray8 && kind == Kind::ColourPhotoAndText)
                    pixel[0] = static_cast<unsigned char>(
                        (30 * pixel[2] + 59 * pixel[1] + 11 * pixel[0]) / 100);
                std::memcpy(&fPristine[size_t(y) * size_t(fBytesPerRow) + pixelBytes * size_t(x)],
                            pixel, pixelBytes);
            }
        Restore();
    }

    void Restore() { std::memcpy(fBytes.data(), fPristine.data(), fBytes.size()); }
    PixelBuffer Pixels() { return {fBytes.data(), fBytesPerRow, kWidth + 1, kHeight + 1, fLayout}; }
    size_t Bytes() const { return fBytes.size(); }

private:
    // Text: lines of 10 point glyph-like marks in 1-inch margins, black on white.
    static bool IsInk(int32 x, int32 y)
    {
        if (x < 360 || x > kWidth - 360 || y < 360 || y > kHeight - 360)
            return false;
        // Lines repeat every 60 pixels, 12 points: 40 rows of marks, then 20 of white.
        const int32 line = (y - 360) % 60;
        if (line >= 40)
            return false;
        const int32 glyph = (x - 360) % 30;
        // Constant within one 30-pixel cell, so it picks that cell's shape. The first cell has
        // seed 0 and stays blank as a word gap; the next has 7 and gets marks.
        const int32 seed = (x - 360) / 30 * 7 + (y - 360) / 60 * 13;
        if (seed % 9 == 0 || glyph >= 24)
            return false;
        // A left stem, a top bar in some cells, a bottom bar in rows 35 to 39, and diagonal
        // strokes.
        return (glyph < 4) || (line < 5 && seed % 3 == 0) || (line > 34) ||
               ((glyph + line + seed) % 11 < 3);
    }

    static bool IsInPhoto(int32 x, int32 y)
    {
        return x >= 360 && x <= kWidth - 360 && y >= 360 && y < 1440;
    }

    static void Paint(Kind kind, int32 x, int32 y, std::mt19937& random, unsigned char* p)
    {
        unsigned char level = 0xFF;
        switch (kind) {
        case Kind::White:
            break;
        case Kind::Text:
            level = IsInk(x, y) ? 0x00 : 0xFF;
            break;
        case Kind::Noise:
            p[0] = static_cast<unsigned char>(random());
            p[1] = static_cast<unsigned char>(random());
            p[2] = static_cast<unsigned char>(random());
            p[3] = 0xFF;
            return;
        case Kind::Gradient:
            level = static_cast<unsigned char>((x + y) * 255 / (kWidth + kHeight));
            break;
        case Kind::ColourPhotoAndText:
            // The same in colour: hues and lightness changing across the picture.
            if (IsInPhoto(x, y)) {
                p[0] = static_cast<unsigned char>(60 + (x + y * 3) % 160);
                p[1] = static_cast<unsigned char>(40 + (y * 2 + x) % 180);
                p[2] = static_cast<unsigned char>(40 + (x * 3) % 200);
                p[3] = 0xFF;
                return;
            }
            level = y > 1500 && IsInk(x, y) ? 0x00 : 0xFF;
            break;
        case Kind::PhotoAndText:
            // A picture of the top of the text area, the text below it.
            if (IsInPhoto(x, y))
                level = static_cast<unsigned char>(96 + (x * 3 + y * 5) % 128);
            else
                level = y > 1500 && IsInk(x, y) ? 0x00 : 0xFF;
            break;
        }
        p[0] = p[1] = p[2] = level;
        p[3] = 0xFF;
    }

    // The constructor computes each of these from the ones before it, so the declaration order
    // matters.
    PixelLayout fLayout;
    int32 fBytesPerRow;
    std::vector<unsigned char> fPristine;
    std::vector<unsigned char> fBytes;
};
