#pragma once

#include <span>
#include <string>
#include <vector>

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

// A medium, and what the printer is told of it: code, the high nibble of ESC ( c's second
// byte, supplyCode, that of ESC ( l's media byte (the same but on a model that says
// otherwise), and whether the printer goes into its thick-media mode (ESC ( c's third
// byte). What it needs of the page: the most ink it takes, as a
// fraction of full coverage, and the dot gain the tone curve allows for, as the coverage
// the page gets for half coverage asked.
struct MediaType {
    const char* name;
    const char* pwgName; // the IPP media-type keyword
    const char* displayName;
    unsigned char code;
    unsigned char supplyCode;
    unsigned char thick;
    double inkLimit;
    double halfToneCoverage;
};

// Every medium a BJC model may take, with the codes most take it by; plain paper first: it
// is the medium a job that names none prints on. A spool file made without a printer may
// name any of them.
std::span<const MediaType> bjc_media_types();
// A copy of them, for a medium list of no model known.
std::vector<MediaType> every_media_type();
// The media of a model whose model file names none: those of Ghostscript's bjc600 device,
// by its codes (plain, coated, transparency, envelope, card, other).
std::vector<MediaType> bjc_class_media();
// The medium of that name (or PWG keyword) among media, by default among all of them.
const MediaType* find_media_type(const std::string& name,
                                 std::span<const MediaType> media = bjc_media_types());
const MediaType* find_pwg_media_type(const std::string& pwgName,
                                     std::span<const MediaType> media = bjc_media_types());

// Reads a list of media, a model's, from its words: the names of bjc_media_types(), plain
// first, each once, and a name may give the model's own ESC ( l code for the medium in hex,
// "glossy-film=0x70" (the high nibble; the low one is 0). B_BAD_DATA, with *problem, for
// anything else.
status_t read_media_list(const std::string& words, std::vector<MediaType>* media,
                         std::string* problem);
// The words read_media_list reads back into media.
std::string media_list_words(std::span<const MediaType> media);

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
std::string media_type_names(std::span<const MediaType> media = bjc_media_types());
std::string print_quality_names();

// The job settings' keys for the medium and the quality mode, strings by the names above;
// the resolution is the settings' "xres" and "yres".
inline constexpr const char* kMediaTypeKey = "media_type";
inline constexpr const char* kPrintQualityKey = "print_quality";
