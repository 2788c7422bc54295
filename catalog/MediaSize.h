#pragma once

#include <span>

// A sheet the BJC printers take, under the names each front-end needs: the PWG
// self-describing name (IPP, PAPPL), the PPD name (CUPS) and the name a person reads.
// Sizes are in points, 1/72 inch, portrait.
struct MediaSize {
    const char* pwgName;
    const char* ppdName;
    const char* displayName;
    double width;
    double height;
};

// Letter first: it is the default sheet, as it is for the driver.
std::span<const MediaSize> bjc_media_sizes();

// The size of that PPD name ("A4", "Letter", "EnvDL"), in any case; null for none.
const MediaSize* find_media_size(const char* ppdName);
