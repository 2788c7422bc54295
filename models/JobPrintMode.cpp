/*
 * Turns a job's settings message into a PrintMode by looking up its resolution, medium and quality
 * in the catalogs. A value the catalogs lack is no error: the default stays, and the caller still
 * gets a mode.
 */
#include "JobPrintMode.h"

#include <Message.h>

#include "catalog/ModelFiles.h"
#include "catalog/PrintChoices.h"

namespace
{

const char* string_of(const BMessage& settings, const char* name)
{
    const char* value = nullptr;
    return settings.FindString(name, &value) == B_OK ? value : nullptr;
}

} // namespace

PrintMode job_print_mode(const BMessage& settings)
{
    PrintMode mode;
    const int64 xres = settings.FindInt64("xres");
    const int64 yres = settings.FindInt64("yres");
    // Both axes must match the same entry; otherwise the resolution PrintMode starts with is kept.
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        if (xres == int64(resolution.xres) && yres == int64(resolution.yres)) {
            mode.xres = resolution.xres;
            mode.yres = resolution.yres;
        }
    }
    const char* mediaName = string_of(settings, kMediaTypeKey);
    const char* qualityName = string_of(settings, kPrintQualityKey);
    const MediaType* media = mediaName != nullptr ? find_media_type(mediaName) : nullptr;
    const PrintQuality* quality =
        qualityName != nullptr ? find_print_quality(qualityName) : nullptr;
    const MediaType& medium = media != nullptr ? *media : bjc_media_types().front();
    const PrintQuality& level = quality != nullptr ? *quality : bjc_print_qualities().front();
    // One recognised name is enough, as the other half comes from the first entry of its catalog.
    // With neither, method stays empty.
    if (media != nullptr || quality != nullptr)
        mode.method = PrintMethod{medium.code, level.code,
                                  static_cast<unsigned char>(medium.thick | level.blackDensity)};
    // Without a method and at kBJCResolution on both axes, tone is left unset.
    if (mode.method || mode.xres != kBJCResolution || mode.yres != kBJCResolution)
        mode.tone = ToneSetting{medium.inkLimit, medium.halfToneCoverage};
    return mode;
}
