#pragma once

#include <SupportDefs.h>

// The inks a colour job prints with: four (black beside cyan, magenta and yellow), or the
// three of a colour cartridge without black, which print black and grays as all three.
enum class InkSet { kFourInks, kThreeInks };

// The planes of a colour page in the order the printer takes their raster lines.
enum class InkPlane { kBlack, kCyan, kMagenta, kYellow };
inline constexpr int kInkPlaneCount = 4;
// The plane byte of each plane's ESC ( A raster lines, in plane order.
inline constexpr char kInkPlaneLetters[kInkPlaneCount] = {'K', 'C', 'M', 'Y'};

// How a colour job prints: its inks and the most ink a dot position may take, in percent of
// one full ink (100 to 400). Plain paper takes two full inks.
struct ColorPrinting {
    static constexpr int kPlainPaperInkLimit = 200;

    InkSet inks = InkSet::kFourInks;
    int inkLimit = kPlainPaperInkLimit;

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
    explicit ColorSeparation(const ColorPrinting& printing);

    // ink[plane] in plane order.
    void Separate(uint8 red, uint8 green, uint8 blue, uint8 ink[kInkPlaneCount]) const;

private:
    InkSet fInks;
    int32 fLimit; // in ink amounts, 255 a full ink
};
