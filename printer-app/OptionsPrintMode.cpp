/*
 * Translates a job's PAPPL options into the pipeline's print mode. Resolution, media and quality
 * are looked up separately, combined by print_mode_for, and colour is added last. An unknown media
 * type does not stop print_mode_of; check_job_media is what refuses it, with a message naming the
 * types the model takes.
 */
#include "OptionsPrintMode.h"

#include <vector>

#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"
#include "pipeline/ColorMode.h"

namespace
{

// Normal quality, like any value other than draft and high, gives null: no particular quality is
// asked for.
const PrintQuality* quality_of(ipp_quality_t quality)
{
    switch (quality) {
    case IPP_QUALITY_DRAFT:
        return find_print_quality("draft");
    case IPP_QUALITY_HIGH:
        return find_print_quality("high");
    default:
        return nullptr;
    }
}

// The model's resolution the job's printer-resolution names, else the model's own.
PrintResolution resolution_of(const pappl_pr_options_t& options, const PrinterModel& model)
{
    // Both directions must match and the model must list the resolution by name; a match in one
    // direction is not enough.
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        if (int(resolution.xres) == options.printer_resolution[0] &&
            int(resolution.yres) == options.printer_resolution[1] &&
            model.HasResolution(resolution.name))
            return resolution;
    }
    const uint32 dotsPerInch = uint32(model.resolution);
    return {"", dotsPerInch, dotsPerInch};
}

} // namespace

PrintMode print_mode_of(const pappl_pr_options_t& options, const PrinterModel& model)
{
    const PrintResolution resolution = resolution_of(options, model);
    const MediaType* media = find_pwg_media_type(options.media.type, model.media);
    // Compared by address: the model's first media is passed on as null, just like a type that was
    // not found.
    if (media == &model.media.front())
        media = nullptr;
    PrintMode mode = print_mode_for(resolution, media, quality_of(options.print_quality));
    // A colour job on a model without colour keeps the mode as print_mode_for made it.
    if (options.print_color_mode == PAPPL_COLOR_MODE_COLOR && model.PrintsColour())
        print_in_color(&mode, ColorPrinting{ink_set_of(model.inks)}, media);
    return mode;
}

status_t check_job_media(const pappl_pr_options_t& options, const PrinterModel& model,
                         std::string* problem)
{
    // A job naming no media type passes.
    if (options.media.type[0] == '\0' ||
        find_pwg_media_type(options.media.type, model.media) != nullptr)
        return B_OK;
    std::vector<std::string> types;
    for (const MediaType& media : model.media)
        types.emplace_back(media.pwgName);
    *problem = "The " + model.name + " takes no media-type " + options.media.type + "; it takes " +
               join_names(types);
    return B_BAD_VALUE;
}
