/*
 * Keeps the fixed cartridge table and finds an entry by exact, case-sensitive name; the pointers
 * it returns point into static storage.
 */
#include "Cartridge.h"

namespace
{

const Cartridge kCartridges[] = {
    {"color", "Colour cartridge", CartridgeInks::kColour},
    {"black", "Black cartridge", CartridgeInks::kBlack},
};

} // namespace

std::span<const Cartridge> bjc_cartridges()
{
    return kCartridges;
}

const Cartridge* find_cartridge(const std::string& name)
{
    for (const Cartridge& cartridge : kCartridges) {
        if (name == cartridge.name)
            return &cartridge;
    }
    return nullptr;
}
