/*
 * Offers a model's cartridges as a vendor attribute, and later puts the cartridge a job ends up
 * with into that job's print mode. The second half settles a name first; an empty name leaves the
 * mode untouched, and any other must pass choose_cartridge before the mode changes. The mode must
 * already say whether the job is in colour, since the cartridge is checked against that.
 */
#include "JobCartridge.h"

#include <cctype>
#include <vector>

#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"
#include "pipeline/CartridgeChoice.h"
#include "pipeline/PrintMode.h"

void describe_cartridges(const PrinterModel& model, pappl_pr_driver_data_t* data,
                         ipp_t** attributes)
{
    // With the vendor table full, the -supported and -default values are left out too, so they are
    // not added without their vendor entry.
    if (model.cartridges.empty() || data->num_vendor >= PAPPL_MAX_VENDOR)
        return;
    data->vendor[data->num_vendor++] = kCartridgeAttribute;
    if (*attributes == nullptr)
        *attributes = ippNew();
    std::vector<const char*> names;
    for (const std::string& name : model.cartridges)
        names.push_back(name.c_str());
    // CUPS copies these strings, so the pointers into the model need to last only for the call.
    ippAddStrings(*attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "cartridge-supported",
                  int(names.size()), nullptr, names.data());
    ippAddString(*attributes, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "cartridge-default", nullptr,
                 names.front());
}

status_t print_with_job_cartridge(pappl_job_t* job, const pappl_pr_options_t& options,
                                  const PrinterModel& model, PrintMode* mode, std::string* problem)
{
    std::string name;
    // The job's own value counts even when it names the model's first cartridge; the printer's
    // default counts only when it differs from it. With cartridges A and B, a default of A leaves
    // the name empty, a default of B gives B, and a job's own A gives A.
    if (ipp_attribute_t* own = papplJobGetAttribute(job, kCartridgeAttribute); own != nullptr) {
        const char* value = ippGetString(own, 0, nullptr);
        name = value != nullptr ? value : "";
    } else if (const char* value =
                   cupsGetOption(kCartridgeAttribute, options.num_vendor, options.vendor);
               value != nullptr && !model.cartridges.empty() && model.cartridges.front() != value) {
        name = value;
    }
    if (name.empty())
        return B_OK;
    const ColorMode colorMode = mode->color ? ColorMode::kColor : ColorMode::kMonochrome;
    const Cartridge* cartridge = nullptr;
    if (status_t status = choose_cartridge(&model, name, colorMode, &cartridge, problem);
        status != B_OK) {
        // A job's message is a sentence.
        (*problem)[0] = char(std::toupper(static_cast<unsigned char>((*problem)[0])));
        return status;
    }
    print_with_cartridge(mode, *cartridge, ink_set_of(model.InksWith(*cartridge)),
                         find_pwg_media_type(options.media.type, model.media));
    return B_OK;
}
