/*
 * Builds the settings of a job from catalog entries: print_mode_for makes the mode, and
 * print_in_color then adds colour to it.
 */
#include "PrintMode.h"

#include "catalog/ModelFiles.h"
#include "catalog/PrintChoices.h"

PrintMode print_mode_for(const PrintResolution& resolution, const MediaType* media,
                         const PrintQuality* quality)
{
    PrintMode mode;
    mode.xres = resolution.xres;
    mode.yres = resolution.yres;
    // A missing choice falls back to the first catalog entry, so giving only one of the two still
    // yields a full print method.
    const MediaType& medium = media != nullptr ? *media : bjc_media_types().front();
    const PrintQuality& level = quality != nullptr ? *quality : bjc_print_qualities().front();
    if (media != nullptr || quality != nullptr) {
        mode.method = PrintMethod{medium.code, level.code,
                                  static_cast<unsigned char>(medium.thick | level.blackDensity)};
        if (medium.supplyCode != medium.code)
            mode.method->supplyMedia = medium.supplyCode;
    }
    if (mode.method || mode.xres != kBJCResolution || mode.yres != kBJCResolution)
        mode.tone = ToneSetting{medium.inkLimit, medium.halfToneCoverage};
    return mode;
}

void print_in_color(PrintMode* mode, ColorPrinting color, const MediaType* media)
{
    const MediaType& medium = media != nullptr ? *media : bjc_media_types().front();
    color.inkLimit = ColorPrinting::InkLimitOf(medium.inkLimit);
    mode->color = color;
    // A 360 dpi job with neither medium nor quality arrives here without a tone; one already set
    // is kept.
    if (!mode->tone)
        mode->tone = ToneSetting{medium.inkLimit, medium.halfToneCoverage};
}
