/*
 * Holds the constant table of sheets, given out whole or searched by PPD name, so results point
 * into static storage and are not to be freed.
 */
#include "MediaSize.h"

#include <strings.h>

namespace
{

// An inch is 72 points or 25.4 mm, so 210 mm becomes about 595.28 points, unrounded.
constexpr double kPointsPerMillimetre = 72 / 25.4;

constexpr double millimetres(double length)
{
    return length * kPointsPerMillimetre;
}

// The PPD name "B5" means the JIS sheet; the ISO one is "ISOB5".
constexpr MediaSize kMediaSizes[] = {
    {"na_letter_8.5x11in", "Letter", "US Letter", 612, 792},
    {"na_legal_8.5x14in", "Legal", "US Legal", 612, 1008},
    {"na_executive_7.25x10.5in", "Executive", "Executive", 522, 756},
    {"iso_a4_210x297mm", "A4", "A4", millimetres(210), millimetres(297)},
    {"iso_a5_148x210mm", "A5", "A5", millimetres(148), millimetres(210)},
    {"iso_b5_176x250mm", "ISOB5", "B5 (ISO)", millimetres(176), millimetres(250)},
    {"jis_b5_182x257mm", "B5", "B5 (JIS)", millimetres(182), millimetres(257)},
    {"na_number-10_4.125x9.5in", "Env10", "Envelope #10", 297, 684},
    {"iso_dl_110x220mm", "EnvDL", "Envelope DL", millimetres(110), millimetres(220)},
};

} // namespace

std::span<const MediaSize> bjc_media_sizes()
{
    return kMediaSizes;
}

const MediaSize* find_media_size(const char* ppdName)
{
    for (const MediaSize& size : kMediaSizes) {
        if (strcasecmp(size.ppdName, ppdName) == 0)
            return &size;
    }
    return nullptr;
}
