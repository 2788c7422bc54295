#pragma once

#include <string>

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
