/*
 * Stores, reads and checks a job's choice of cartridge, and fits the print mode to it.
 * choose_cartridge checks a requested name and explains a refusal in words, while cartridge_of
 * checks the name stored in the settings and returns just a status. Both refuse a colour job on a
 * cartridge that prints no colour. print_with_cartridge changes the mode only for a monochrome job
 * that must mix its grays from three inks.
 */
#include "CartridgeChoice.h"

#include <Message.h>

#include "PrintMode.h"
#include "catalog/PrinterModel.h"

void set_cartridge(BMessage* settings, const Cartridge& cartridge)
{
    // RemoveName drops every value under the key, so one name is left after the add.
    settings->RemoveName(kCartridgeKey);
    settings->AddString(kCartridgeKey, cartridge.name);
}

status_t cartridge_of(const BMessage& settings, const Cartridge** cartridge)
{
    *cartridge = nullptr;
    const char* name = nullptr;
    // A missing field gives B_OK with a null cartridge, so callers must test the pointer too; a
    // field of another type is B_BAD_DATA.
    if (settings.FindString(kCartridgeKey, &name) != B_OK)
        return settings.HasData(kCartridgeKey, B_ANY_TYPE) ? B_BAD_DATA : B_OK;
    const Cartridge* found = find_cartridge(name);
    if (found == nullptr ||
        (!found->PrintsColour() && color_mode_of(settings) == ColorMode::kColor))
        return B_BAD_DATA;
    *cartridge = found;
    return B_OK;
}

namespace
{

std::string cartridge_names()
{
    std::string names;
    for (const Cartridge& cartridge : bjc_cartridges())
        names += (names.empty() ? "" : ", ") + std::string(cartridge.name);
    return names;
}

std::string no_such_cartridge(const PrinterModel* model, const std::string& name)
{
    if (model == nullptr)
        return "there is no cartridge \"" + name + "\"; the cartridges are: " + cartridge_names();
    if (model->cartridges.empty())
        return "the " + model->name + " takes no choice of cartridge";
    return "the " + model->name + " takes no cartridge \"" + name +
           "\"; its cartridges are: " + model->CartridgeNames();
}

} // namespace

status_t choose_cartridge(const PrinterModel* model, const std::string& name, ColorMode mode,
                          const Cartridge** cartridge, std::string* problem)
{
    *cartridge = nullptr;
    // Without a model the whole catalog is searched, so a match does not tell that a given printer
    // takes the cartridge.
    const Cartridge* found = model != nullptr ? model->FindCartridge(name) : find_cartridge(name);
    if (found == nullptr) {
        *problem = no_such_cartridge(model, name);
        return B_BAD_VALUE;
    }
    if (mode == ColorMode::kColor && !found->PrintsColour()) {
        *problem = (model != nullptr ? "the " + model->name + "'s " : std::string("the ")) + name +
                   " cartridge prints no colour: print in monochrome, or with a colour cartridge";
        return B_BAD_VALUE;
    }
    *cartridge = found;
    return B_OK;
}

void print_with_cartridge(PrintMode* mode, const Cartridge& cartridge, InkSet inks,
                          const MediaType* media)
{
    // A mode that already has colour printing keeps its own inks and tones.
    if (mode->color || !cartridge.PrintsColour() || inks != InkSet::kThreeInks)
        return;
    ColorPrinting grays;
    grays.inks = InkSet::kThreeInks;
    grays.tones = PageTones::kGrays;
    print_in_color(mode, grays, media);
}
