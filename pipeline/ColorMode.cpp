/*
 * Translates between the text fields for colour mode and inks in the job settings and the enums
 * used in code. The readers keep two cases apart: an absent field gives the default, while one of
 * another type or with an unknown text gives nullopt, which color_printing_of turns into
 * B_BAD_DATA.
 */
#include "ColorMode.h"

#include <Message.h>

const char* color_mode_name(ColorMode mode)
{
    return mode == ColorMode::kColor ? "color" : "monochrome";
}

std::optional<ColorMode> find_color_mode(const std::string& name)
{
    // Comparing with color_mode_name keeps reading and writing on one spelling. The match is
    // exact, so "Color" finds nothing.
    for (ColorMode mode : {ColorMode::kMonochrome, ColorMode::kColor})
        if (name == color_mode_name(mode))
            return mode;
    return std::nullopt;
}

std::optional<ColorMode> color_mode_of(const BMessage& settings)
{
    const char* name = nullptr;
    // FindString also fails on a field of another type; HasData tells that case from no field at
    // all.
    if (settings.FindString(kColorModeKey, &name) != B_OK)
        return settings.HasData(kColorModeKey, B_ANY_TYPE) ? std::nullopt
                                                           : std::optional(ColorMode::kMonochrome);
    return find_color_mode(name);
}

namespace
{

constexpr const char* kFourInkName = "cmyk";
constexpr const char* kThreeInkName = "cmy";

void set_string(BMessage* settings, const char* key, const char* value)
{
    if (settings->HasString(key))
        settings->ReplaceString(key, value);
    else
        settings->AddString(key, value);
}

} // namespace

void set_color_mode(BMessage* settings, ColorMode mode)
{
    set_string(settings, kColorModeKey, color_mode_name(mode));
}

void set_color_inks(BMessage* settings, InkSet inks)
{
    set_string(settings, kColorInksKey, inks == InkSet::kFourInks ? kFourInkName : kThreeInkName);
}

InkSet ink_set_of(ModelInks inks)
{
    return inks == ModelInks::kThreeColour ? InkSet::kThreeInks : InkSet::kFourInks;
}

std::optional<InkSet> color_inks_of(const BMessage& settings)
{
    const char* inks = nullptr;
    if (settings.FindString(kColorInksKey, &inks) != B_OK)
        return settings.HasData(kColorInksKey, B_ANY_TYPE) ? std::nullopt
                                                           : std::optional(InkSet::kFourInks);
    // The std::string makes this compare text; two plain char pointers would compare addresses.
    if (std::string(inks) == kThreeInkName)
        return InkSet::kThreeInks;
    if (std::string(inks) == kFourInkName)
        return InkSet::kFourInks;
    return std::nullopt;
}

status_t color_printing_of(const BMessage& settings, std::optional<ColorPrinting>* printing)
{
    // Cleared first, so no earlier value is left behind when B_BAD_DATA is returned.
    printing->reset();
    const std::optional<ColorMode> mode = color_mode_of(settings);
    if (!mode)
        return B_BAD_DATA;
    // Returns before the inks are read, so a bad "color_inks" does not fail a monochrome job.
    if (*mode == ColorMode::kMonochrome)
        return B_OK;
    const std::optional<InkSet> inks = color_inks_of(settings);
    if (!inks)
        return B_BAD_DATA;
    ColorPrinting color;
    color.inks = *inks;
    *printing = color;
    return B_OK;
}
