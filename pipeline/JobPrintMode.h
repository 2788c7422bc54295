#pragma once

#include <span>

#include "PrintMode.h"
#include "catalog/PrintChoices.h"

class BMessage;

// The medium of a job's settings' "media_type" among media, a model's: B_OK with nullptr
// when they name none, B_BAD_VALUE when media has none of that name.
status_t job_media_of(const BMessage& settings, std::span<const MediaType> media,
                      const MediaType** medium);

// The print mode a job's settings ask for, with the model's media (every medium's usual
// code when no model is known). "xres" and "yres" give the resolution when they
// are one of the BJC resolutions, else the job prints at 360 dpi; "media_type" and
// "print_quality", when they name a medium of media or a quality mode, give the print method. The
// tone curve is the medium's (plain paper's when none is named) for every job but one at
// 360 dpi that names neither, which prints as it always has. "color_mode" "color" makes it a
// colour job (ColorMode.h); "cartridge" "color" on a model whose "color_inks" are "cmy"
// prints a monochrome job's grays with those inks (CartridgeChoice.h).
PrintMode job_print_mode(const BMessage& settings,
                         std::span<const MediaType> media = bjc_media_types());
