#pragma once

#include <string>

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

// Whether the model takes the job's media-type (none named is stationery): else
// B_BAD_VALUE, with *problem naming the ones it takes.
status_t check_job_media(const pappl_pr_options_t& options, const PrinterModel& model,
                         std::string* problem);
