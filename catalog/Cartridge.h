#pragma once

#include <span>
#include <string>

// The cartridges a BJC model may take in its one cartridge holder, by what they print with:
// black ink only, or the model's colour inks (its "inks" line: cyan, magenta and yellow, with
// black beside them on a four-ink model). The names are the model files', the job settings',
// the PPD option's and the printer application's.
enum class CartridgeInks { kBlack, kColour };

struct Cartridge {
    const char* name;
    const char* displayName;
    CartridgeInks inks;

    bool PrintsColour() const { return inks == CartridgeInks::kColour; }
};

std::span<const Cartridge> bjc_cartridges();
const Cartridge* find_cartridge(const std::string& name);
