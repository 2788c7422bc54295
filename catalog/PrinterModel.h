#pragma once

#include <string>
#include <vector>

#include <PrintAddOnDefs.h>
#include <SupportDefs.h>

#include "Cartridge.h"
#include "PrintChoices.h"

// The unprintable edges of a sheet, in points.
struct Margins {
    double left, top, right, bottom;
};

// A printer model as a front-end offers it: one model description file of the model
// directory. name is the file's name, the name the driver's model list shows; printerClass
// is the class its first line names (B_BJC_PRINTER_CLASS or B_BJ130E_PRINTER_CLASS of
// PrintAddOnDefs.h); model is the IEEE 1284 MDL and deviceId the 1284 device ID built from
// it, by which CUPS and PAPPL match a USB printer.
// The inks a model prints with: none of colour (a monochrome printer), the three colour
// inks of a cartridge without black, or black beside them.
enum class ModelInks { kBlackOnly, kThreeColour, kFourColour };

// The model file's names of the colour inks, "cmyk" and "cmy"; black only has none ("").
const char* model_inks_name(ModelInks inks);
// The colour inks of that name; black only for a name of none.
ModelInks find_model_inks(const std::string& name);

struct PrinterModel {
    std::string name;
    std::string printerClass;
    std::string manufacturer, model, deviceId;
    int resolution; // dots per inch, both ways, of a job that names none
    Margins margins;
    // The names of the resolutions (PrintChoices.h) the model prints at, the default among
    // them: its class's unless the model file's "resolutions" line names them.
    std::vector<std::string> resolutions = {};

    bool HasResolution(const std::string& name) const;
    // The media the model takes, plain first, each with the model's code for it: the
    // class's (bjc_class_media()) unless the model file's "media" line names them.
    std::vector<MediaType> media = bjc_class_media();

    // The model file's "inks" line, "cmyk" or "cmy"; black only without one.
    ModelInks inks = ModelInks::kBlackOnly;

    bool PrintsColour() const { return inks != ModelInks::kBlackOnly; }

    // The model file's "cartridges" line: the cartridges a user chooses between, the
    // default (the one a queue assumes) first; none for a model with no choice.
    std::vector<std::string> cartridges = {};

    // The model's cartridge of that name; nullptr when it takes none by it.
    const Cartridge* FindCartridge(const std::string& name) const;
    // "color (the default), black", for errors and help texts.
    std::string CartridgeNames() const;
    // What a job prints with when that cartridge is in the printer.
    ModelInks InksWith(const Cartridge& cartridge) const
    {
        return cartridge.PrintsColour() ? inks : ModelInks::kBlackOnly;
    }
};

// Reads every model description file of a model directory (data/bubblejet in the source,
// etc/bubblejet in the system root); B_OK with the models sorted by name. Files whose name
// starts with a dot are skipped; a line whose first word starts with '#' says where a
// fact of the file comes from and is not read. A file that is not a model description (no class
// line, an unknown key, a bad value) is B_BAD_DATA, and *problem, when given, names the file and
// what is wrong with it, so that a broken model file stops the build that generates the
// queues instead of dropping a model unseen. On failure *models is left empty.
status_t load_printer_models(const char* directory, std::vector<PrinterModel>* models,
                             std::string* problem = nullptr);

// Reads the one model description file of a model directory called name, by the same rules;
// B_ENTRY_NOT_FOUND when the directory holds none, B_BAD_VALUE for a name that is not one
// file name.
status_t load_printer_model(const char* directory, const std::string& name, PrinterModel* model,
                            std::string* problem = nullptr);
