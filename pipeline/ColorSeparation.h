#pragma once

#include <algorithm>

#include <SupportDefs.h>

#include "PixelBuffer.h"

// The inks a colour job prints with: four (black beside cyan, magenta and yellow), or the
// three of a colour cartridge without black, which print black and grays as all three.
enum class InkSet { kFourInks, kThreeInks };

// The planes of a colour page in the order the printer takes their raster lines.
enum class InkPlane { kBlack, kCyan, kMagenta, kYellow };
inline constexpr int kInkPlaneCount = 4;
// The plane byte of each plane's ESC ( A raster lines, in plane order.
inline constexpr char kInkPlaneLetters[kInkPlaneCount] = {'K', 'C', 'M', 'Y'};

// What a colour job prints of its page: the colours, or only their grays, as a monochrome
// job does on a cartridge of colour inks without black.
enum class PageTones { kColours, kGrays };

// How a colour job prints: its inks and the most ink a dot position may take, in percent of
// one full ink (100 to 400). Plain paper takes two full inks.
struct ColorPrinting {
    static constexpr int kPlainPaperInkLimit = 200;

    InkSet inks = InkSet::kFourInks;
    int inkLimit = kPlainPaperInkLimit;
    PageTones tones = PageTones::kColours;

    // The limit of a medium that takes the fraction mediumLimit of plain paper's ink.
    static int InkLimitOf(double mediumLimit)
    {
        return int(mediumLimit * kPlainPaperInkLimit + 0.5);
    }
};

// RGB to ink amounts, 0 (none) to 255 (full) a plane. With four inks the gray part of a
// colour goes to black alone (full gray-component replacement): a neutral gray prints with
// black ink, a primary or secondary with its own inks only. With three inks the gray part
// stays in cyan, magenta and yellow alike, so that grays stay neutral. Where the inks add up
// to more than the limit, the colour inks are scaled down alike, which keeps the hue.
class ColorSeparation
{
public:
    // What a row's separation left in its planes, bit p for plane p: the planes without ink,
    // and those that hold only full ink and none.
    struct RowPlanes {
        uint32 blank;
        uint32 bilevel;
    };

    explicit ColorSeparation(const ColorPrinting& printing);

    // Separates count pixels of a row, each as Separate does, into planes[p][0] to
    // planes[p][count - 1], each byte 255 less the plane's ink: the gray level of the ink's
    // absence, 00 a full dot. Several pixels at a time, in vector lanes.
    RowPlanes SeparateRow(const unsigned char* pixels, PixelLayout layout, int32 count,
                          unsigned char* const planes[kInkPlaneCount]) const;

    // ink[plane] in plane order, for one pixel.
    void Separate(uint8 red, uint8 green, uint8 blue, uint8 ink[kInkPlaneCount]) const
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

private:
    static constexpr int32 kFullInk = 255;

    struct Lanes;
    template <int32 PixelBytes>
    RowPlanes SeparateRowOf(const unsigned char* pixels, int32 count,
                            unsigned char* const planes[]) const;
    template <int32 PixelBytes>
    void SeparateBlock(const unsigned char* pixels, unsigned char* const planes[], int32 x,
                       Lanes& lanes) const;

    InkSet fInks;
    int32 fLimit; // in ink amounts, 255 a full ink
    // Whether any colour takes more ink than the limit: four inks take at most two full
    // inks, three inks three.
    bool fLimitBinds;
};
