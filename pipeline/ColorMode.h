#pragma once

#include <optional>
#include <string>

#include <SupportDefs.h>

#include "ColorSeparation.h"
#include "catalog/PrinterModel.h"

class BMessage;

// Whether a job prints its colours or only black dots. Monochrome is the default: a job or
// a spool file whose settings name no mode prints in black, as every job did before colour.
enum class ColorMode { kMonochrome, kColor };

// The job settings' field of the mode, a string by the names below, and of the inks a
// colour job prints with, "cmyk" (the default) or "cmy".
inline constexpr const char* kColorModeKey = "color_mode";
inline constexpr const char* kColorInksKey = "color_inks";

// "monochrome" or "color".
const char* color_mode_name(ColorMode mode);
std::optional<ColorMode> find_color_mode(const std::string& name);
// The mode the settings give: monochrome without the field, nothing for a value no mode has.
std::optional<ColorMode> color_mode_of(const BMessage& settings);
// Sets the field, over the one there is.
void set_color_mode(BMessage* settings, ColorMode mode);
void set_color_inks(BMessage* settings, InkSet inks);
// The inks a colour job prints with on a model of those inks, which prints colour.
InkSet ink_set_of(ModelInks inks);
// The settings' inks: four without the field, nothing for a value no inks have.
std::optional<InkSet> color_inks_of(const BMessage& settings);

// How the settings' job prints: nothing for monochrome, else its colour printing on plain
// paper. B_BAD_DATA for a mode or inks no job has.
status_t color_printing_of(const BMessage& settings, std::optional<ColorPrinting>* printing);
