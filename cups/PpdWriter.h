#pragma once

#include <string>

struct PrinterModel;

// The PPD that makes a CUPS queue of one printer model: the catalog's sheets, each with the
// model's printable area, the model's resolution in 8-bit gray, its 1284 device ID for
// matching a USB printer, and the raster filter that writes its command stream.
std::string ppd_for_model(const PrinterModel& model);

// The model's name as an 8.3 file name in capitals ("BJC-4300" is "BJC4300.PPD"), the form
// a PPD's *PCFileName takes.
std::string pc_file_name(const PrinterModel& model);
