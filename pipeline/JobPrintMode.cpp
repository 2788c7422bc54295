/*
 * Turns a job's settings message into the print mode that its pages are encoded and printed in.
 * job_print_mode builds the mode from resolution, medium and quality first, then hands that same
 * mode to the colour step and last to the cartridge step, so each amends what the earlier ones
 * set. A setting that is absent or cannot be read leaves its step out.
 */
#include "JobPrintMode.h"

#include <Message.h>

#include "CartridgeChoice.h"
#include "ColorMode.h"
#include "catalog/PrintChoices.h"

namespace
{

const char* string_of(const BMessage& settings, const char* name)
{
    const char* value = nullptr;
    return settings.FindString(name, &value) == B_OK ? value : nullptr;
}

} // namespace

status_t job_media_of(const BMessage& settings, std::span<const MediaType> media,
                      const MediaType** medium)
{
    const char* name = string_of(settings, kMediaTypeKey);
    *medium = name != nullptr ? find_media_type(name, media) : nullptr;
    return name == nullptr || *medium != nullptr ? B_OK : B_BAD_VALUE;
}

PrintMode job_print_mode(const BMessage& settings, std::span<const MediaType> media)
{
    // The fallback must be in the catalogue, since chosen is dereferenced below.
    const PrintResolution* chosen = find_print_resolution("360");
    const int64 xres = settings.FindInt64("xres");
    const int64 yres = settings.FindInt64("yres");
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        // Both numbers must match one entry; a missing one reads as 0.
        if (xres == int64(resolution.xres) && yres == int64(resolution.yres))
            chosen = &resolution;
    }
    const char* qualityName = string_of(settings, kPrintQualityKey);
    const MediaType* medium = nullptr;
    // The status is dropped on purpose: an unknown medium leaves nullptr, as if none were named.
    job_media_of(settings, media, &medium);
    PrintMode mode = print_mode_for(
        *chosen, medium, qualityName != nullptr ? find_print_quality(qualityName) : nullptr);
    if (std::optional<ColorPrinting> color; color_printing_of(settings, &color) == B_OK && color)
        print_in_color(&mode, *color, medium);
    const Cartridge* cartridge = nullptr;
    if (cartridge_of(settings, &cartridge) == B_OK && cartridge != nullptr)
        print_with_cartridge(&mode, *cartridge, color_inks_of(settings).value_or(InkSet::kFourInks),
                             medium);
    return mode;
}
