#include "OptionsPrintMode.h"

#include <string>

#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"
#include "pipeline/ColorMode.h"

namespace
{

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

} // namespace

PrintMode print_mode_of(const pappl_pr_options_t& options, const PrinterModel& model)
{
    uint32 dotsPerInch = uint32(model.resolution);
    const int chosen = options.printer_resolution[0];
    if (chosen > 0 && chosen == options.printer_resolution[1] &&
        model.HasResolution(std::to_string(chosen)))
        dotsPerInch = uint32(chosen);
    const PrintResolution resolution{"", dotsPerInch, dotsPerInch};
    const MediaType* media = find_pwg_media_type(options.media.type);
    if (media == &bjc_media_types().front())
        media = nullptr;
    PrintMode mode = print_mode_for(resolution, media, quality_of(options.print_quality));
    if (options.print_color_mode == PAPPL_COLOR_MODE_COLOR && model.PrintsColour())
        print_in_color(&mode, ColorPrinting{ink_set_of(model.inks)}, media);
    return mode;
}
