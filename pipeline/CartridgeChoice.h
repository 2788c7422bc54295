#pragma once

#include <string>

#include <SupportDefs.h>

#include "ColorMode.h"
#include "catalog/Cartridge.h"

class BMessage;
struct MediaType;
struct PrintMode;
struct PrinterModel;

// The job settings' field of the cartridge in the printer, a string by the catalog's names
// (Cartridge.h). A job that names none prints as every job did before the choice: a
// monochrome job in black ink, a colour job with the inks of its "color_inks".
inline constexpr const char* kCartridgeKey = "cartridge";

// Sets the field, over the one there is.
void set_cartridge(BMessage* settings, const Cartridge& cartridge);

// The settings' cartridge, nullptr when they name none. B_BAD_DATA for a name no cartridge
// has, and for a colour job on a cartridge of black ink, which no front-end sends.
status_t cartridge_of(const BMessage& settings, const Cartridge** cartridge);

// Whether a job in that mode prints with the cartridge of that name on that model, or, with
// no model given, on a model that takes it: B_BAD_VALUE, with *problem, for a cartridge the
// model does not take (naming those it does) and for a colour job on a black cartridge. On
// B_OK *cartridge is the catalog's cartridge.
status_t choose_cartridge(const PrinterModel* model, const std::string& name, ColorMode mode,
                          const Cartridge** cartridge, std::string* problem);

// The mode of a job on that cartridge, on a model of those inks: a monochrome job on a
// colour cartridge without black prints its grays with cyan, magenta and yellow laid one over
// the other, at the medium's ink limit; every other job prints as its mode says.
void print_with_cartridge(PrintMode* mode, const Cartridge& cartridge, InkSet inks,
                          const MediaType* media);
