#include "OptionsPrintMode.h"

#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"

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
    const PrintResolution resolution{"", uint32(model.resolution), uint32(model.resolution)};
    const MediaType* media = find_pwg_media_type(options.media.type);
    if (media == &bjc_media_types().front())
        media = nullptr;
    return print_mode_for(resolution, media, quality_of(options.print_quality));
}
