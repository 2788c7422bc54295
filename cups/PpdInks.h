#pragma once

#include <span>
#include <string>
#include <vector>

#include "catalog/PrinterModel.h"

// The PPD of a colour model names its colour inks for the filter, by the model file's name
// of them:
//
//     *StippleInks: "cmyk"
//
// The PPD of a black-only model has no such line.
inline constexpr const char* kPpdInksKeyword = "StippleInks";

// The line, with its line feed; empty for black only.
std::string ppd_inks_line(ModelInks inks);
// The inks the PPD at path names: black only when it names none, or cannot be read.
ModelInks read_ppd_inks(const char* path);

// Every PPD names its model's media for the filter, with the model's codes, as the model
// file's "media" line does:
//
//     *StippleMedia: "plain coated transparency glossy-film=0x70 glossy-paper=0x60"
inline constexpr const char* kPpdMediaKeyword = "StippleMedia";

std::string ppd_media_line(std::span<const MediaType> media);
// The media the PPD at path names; every medium of the catalog, by its usual code, for a PPD
// that names none (one made before PPDs named them), or cannot be read. B_BAD_DATA, with
// *problem, when its line is not a list of media.
status_t read_ppd_media(const char* path, std::vector<MediaType>* media, std::string* problem);
