#pragma once

#include <optional>

#include <SupportDefs.h>

#include "ColorSeparation.h"

struct MediaType;
struct PrintQuality;
struct PrintResolution;

// What the printer is told of a job's medium and quality mode: ESC ( l's media byte and the
// three bytes of ESC ( c, the print method.
struct PrintMethod {
    unsigned char media;             // the medium's code, high nibble
    unsigned char quality;           // the quality mode's code, low nibble
    unsigned char thicknessAndBlack; // thick media 0x01, double black 0x10
    // ESC ( l's code for the medium on a model whose code there is not media.
    std::optional<unsigned char> supplyMedia = std::nullopt;
};

// What the page needs of its medium, applied to the grays before halftoning: the most ink
// it takes, as a fraction of full coverage, and the coverage that half coverage asked
// becomes, allowing for the spread of the ink.
struct ToneSetting {
    double inkLimit;
    double halfToneCoverage;
};

// How a job prints: its resolution and, when it chose a medium or a quality, the print
// method; every job but the default one has a tone setting. A job that chose neither sends the
// initialisation it always has: ESC ( l with the feed byte alone and no ESC ( c, the printer
// keeping its own settings.
struct PrintMode {
    uint32 xres = 360;
    uint32 yres = 360;
    std::optional<PrintMethod> method;
    std::optional<ToneSetting> tone;
    // A colour job's inks and ink limit; a job without prints black dots only.
    std::optional<ColorPrinting> color = std::nullopt;
};

// The mode of a job at that resolution on that medium in that quality mode, each of the
// catalog (PrintChoices.h): the print method when a medium or a quality is given, and the
// tone curve of the medium (plain paper's when none is) for every job but one at 360 dpi
// that gives neither.
PrintMode print_mode_for(const PrintResolution& resolution, const MediaType* media,
                         const PrintQuality* quality);
// The mode for a colour job: color's inks with the medium's ink limit (plain paper's when
// none is given), and the tone curve of the medium.
void print_in_color(PrintMode* mode, ColorPrinting color, const MediaType* media);
