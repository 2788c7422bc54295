#pragma once

#include <pappl/pappl.h>

#include "pipeline/PrintMode.h"

struct PrinterModel;

// The print mode of a job's options at its printer-resolution when the model prints at it
// (180, 360 or 720 x 360 dpi), else at the model's resolution: print-quality draft and high
// are the printer's draft and high modes, and a media-type other than stationery is that
// medium, each with the medium's tone curve; normal quality on stationery prints as a job
// always has. print-color-mode color prints with the model's inks and the medium's ink limit;
// monochrome, and a model without inks, print black dots only.
PrintMode print_mode_of(const pappl_pr_options_t& options, const PrinterModel& model);
