#pragma once

#include "PrintMode.h"

class BMessage;

// The print mode a job's settings ask for. "xres" and "yres" give the resolution when they
// are one of the BJC resolutions, else the job prints at 360 dpi; "media_type" and
// "print_quality", when they name a medium or a quality mode, give the print method. The
// tone curve is the medium's (plain paper's when none is named) for every job but one at
// 360 dpi that names neither, which prints as it always has. "color_mode" "color" makes it a
// colour job (ColorMode.h); "cartridge" "color" on a model whose "color_inks" are "cmy"
// prints a monochrome job's grays with those inks (CartridgeChoice.h).
PrintMode job_print_mode(const BMessage& settings);
