#pragma once

#include <string>

#include <pappl/pappl.h>

#include <SupportDefs.h>

struct PrintMode;
struct PrinterModel;

// The IPP job attribute of the cartridge in the printer, a keyword by the catalog's names,
// offered as a PAPPL vendor attribute with "cartridge-supported" and "cartridge-default" on
// models that take a choice.
inline constexpr const char* kCartridgeAttribute = "cartridge";

// Offers the model's cartridges in the printer's capabilities, the default first: a vendor
// attribute more in data and its -supported and -default values in *attributes, made when
// there are none. Nothing for a model without a choice.
void describe_cartridges(const PrinterModel& model, pappl_pr_driver_data_t* data,
                         ipp_t** attributes);

// Puts the cartridge the job names into its print mode: the job's own "cartridge", else
// the printer's default when it is not the model's own, so that a job naming none prints
// as every job did. B_BAD_VALUE, with *problem, for a cartridge the model does not take and
// for a colour job on a black one.
status_t print_with_job_cartridge(pappl_job_t* job, const pappl_pr_options_t& options,
                                  const PrinterModel& model, PrintMode* mode, std::string* problem);
