#pragma once

#include <span>
#include <string>

#include <SupportDefs.h>

// The choices a job makes beside its sheet: the resolution, the medium and the quality.
// Every front-end offers these, by these names.

// A resolution the BJC printers print at, by the name the front-ends give it ("180",
// "360", "720x360"): horizontal and vertical dots per inch.
struct PrintResolution {
    const char* name;
    uint32 xres;
    uint32 yres;
};

std::span<const PrintResolution> bjc_print_resolutions();
const PrintResolution* find_print_resolution(const std::string& name);

// A medium, and what the printer is told of it: code, the high nibble of ESC ( l's media
// byte and of ESC ( c's second byte, and whether the printer goes into its thick-media
// mode (ESC ( c's third byte). What it needs of the page: the most ink it takes, as a
// fraction of full coverage, and the dot gain the tone curve allows for, as the coverage
// the page gets for half coverage asked.
struct MediaType {
    const char* name;
    const char* pwgName; // the IPP media-type keyword
    const char* displayName;
    unsigned char code;
    unsigned char thick;
    double inkLimit;
    double halfToneCoverage;
};

// Plain paper first: it is the medium a job that names none prints on.
std::span<const MediaType> bjc_media_types();
const MediaType* find_media_type(const std::string& name);
const MediaType* find_pwg_media_type(const std::string& pwgName);

// A quality mode: the low nibble of ESC ( c's second byte, what it adds to ESC ( c's third
// (the high mode's double black), and the resolution the mode prints at when the job names
// none and the model has it (else 360 dpi).
struct PrintQuality {
    const char* name;
    unsigned char code;
    unsigned char blackDensity;
    const char* resolution;
};

// Normal first: the mode of a job that names none.
std::span<const PrintQuality> bjc_print_qualities();
const PrintQuality* find_print_quality(const std::string& name);

// The names of a table, comma-separated, for help texts and errors.
std::string join_names(std::span<const std::string> names);
std::string media_type_names();
std::string print_quality_names();

// The job settings' keys for the medium and the quality mode, strings by the names above;
// the resolution is the settings' "xres" and "yres".
inline constexpr const char* kMediaTypeKey = "media_type";
inline constexpr const char* kPrintQualityKey = "print_quality";
