#include "DriverCatalog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "DocumentFormat.h"
#include "PrinterIcon.h"
#include "RasterJob.h"
#include "catalog/MediaSize.h"
#include "catalog/PrintChoices.h"

namespace
{

constexpr const char* kPrinterClass = B_BJC_PRINTER_CLASS;
// Compared with strcmp against the catalog's pwgName, so the spelling has to match exactly.
constexpr const char* kDefaultMedia = "na_letter_8.5x11in";
// The number of sizes has to equal the length of fIcons, since both loops over the icons run to
// the size of this array.
constexpr int kIconSizes[3] = {48, 128, 512};

// PAPPL measures media in hundredths of millimetres.
int ToHundredthsOfMillimetre(double points)
{
    // An inch is 72 points or 2540 hundredths of a millimetre: a width of 612 points gives 612 *
    // 2540 / 72 = 21590.
    return int(std::lround(points * 2540 / 72));
}

// The maker and model of a device ID, under their long or short keys.
struct DeviceIdentity {
    std::string maker;
    std::string model;
};

// The long key wins and the short one is asked for only when it is absent; a value missing under
// both becomes an empty string. The strings are copied into the identity before cupsFreeOptions
// releases the memory maker and model point to.
DeviceIdentity IdentityOf(const char* deviceId)
{
    cups_option_t* pairs = nullptr;
    const int count = papplDeviceParseID(deviceId, &pairs);
    const char* maker = cupsGetOption("MANUFACTURER", count, pairs);
    if (maker == nullptr)
        maker = cupsGetOption("MFG", count, pairs);
    const char* model = cupsGetOption("MODEL", count, pairs);
    if (model == nullptr)
        model = cupsGetOption("MDL", count, pairs);
    DeviceIdentity identity{maker != nullptr ? maker : "", model != nullptr ? model : ""};
    cupsFreeOptions(count, pairs);
    return identity;
}

// PAPPL takes one margin for the left and right edges and one for the top and bottom, the
// same for every size; the wider of each pair keeps a client's drawing inside the printable
// area on both edges.
pappl_media_col_t MediaCol(const MediaSize& size, const pappl_pr_driver_data_t& data)
{
    // Reads the margins, source[0] and type[0] from data, so DescribeMedia sets these before its
    // first call here.
    pappl_media_col_t media{};
    media.size_width = ToHundredthsOfMillimetre(size.width);
    media.size_length = ToHundredthsOfMillimetre(size.height);
    media.left_margin = media.right_margin = data.left_right;
    media.top_margin = media.bottom_margin = data.bottom_top;
    snprintf(media.size_name, sizeof media.size_name, "%s", size.pwgName);
    snprintf(media.source, sizeof media.source, "%s", data.source[0]);
    snprintf(media.type, sizeof media.type, "%s", data.type[0]);
    return media;
}

// The model's media types, plain paper (stationery) first, the default.
void DescribeMedia(const PrinterModel& model, pappl_pr_driver_data_t* data)
{
    const Margins& margins = model.margins;
    data->left_right = ToHundredthsOfMillimetre(std::max(margins.left, margins.right));
    data->bottom_top = ToHundredthsOfMillimetre(std::max(margins.top, margins.bottom));
    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 0;
    for (const MediaType& type : model.media) {
        if (data->num_type < PAPPL_MAX_TYPE)
            data->type[data->num_type++] = type.pwgName;
    }
    data->num_bin = 1;
    data->bin[0] = "face-up";
    data->bin_default = 0;
    data->num_media = 0;
    for (const MediaSize& size : bjc_media_sizes()) {
        if (data->num_media == PAPPL_MAX_MEDIA)
            break;
        data->media[data->num_media++] = size.pwgName;
        if (strcmp(size.pwgName, kDefaultMedia) == 0)
            data->media_default = MediaCol(size, *data);
    }
    if (data->media_default.size_name[0] == '\0' && !bjc_media_sizes().empty())
        data->media_default = MediaCol(bjc_media_sizes().front(), *data);
    data->media_ready[0] = data->media_default;
}

// The printers cannot tell their ink levels, so each cartridge is there at a level nobody
// knows.
pappl_supply_t InkCartridge(pappl_supply_color_t color, const char* ink)
{
    pappl_supply_t supply{};
    supply.color = color;
    snprintf(supply.description, sizeof supply.description, "%s Ink Cartridge", ink);
    supply.is_consumed = true;
    supply.level = -1;
    supply.type = PAPPL_SUPPLY_TYPE_INK_CARTRIDGE;
    return supply;
}

// The supplies a user of the model has, black first: a black and a colour cartridge where
// the model takes a choice of them, else a cartridge of each ink.
std::vector<pappl_supply_t> SuppliesOf(const PrinterModel* model)
{
    if (model == nullptr)
        return {InkCartridge(PAPPL_SUPPLY_COLOR_BLACK, "Black")};
    if (!model->cartridges.empty() && model->PrintsColour()) {
        return {InkCartridge(PAPPL_SUPPLY_COLOR_BLACK, "Black"),
                InkCartridge(PAPPL_SUPPLY_COLOR_MULTIPLE, "Colour")};
    }
    std::vector<pappl_supply_t> supplies;
    if (model->inks != ModelInks::kThreeColour)
        supplies.push_back(InkCartridge(PAPPL_SUPPLY_COLOR_BLACK, "Black"));
    if (model->PrintsColour()) {
        supplies.push_back(InkCartridge(PAPPL_SUPPLY_COLOR_CYAN, "Cyan"));
        supplies.push_back(InkCartridge(PAPPL_SUPPLY_COLOR_MAGENTA, "Magenta"));
        supplies.push_back(InkCartridge(PAPPL_SUPPLY_COLOR_YELLOW, "Yellow"));
    }
    return supplies;
}

// The printer has no display of its own, so the message shows in the application's log,
// which the web interface shows too.
void Identify(pappl_printer_t* printer, pappl_identify_actions_t, const char* message)
{
    // A null message is logged as empty text, because %s needs a string.
    papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO, "Identify-Printer: %s",
                    message != nullptr ? message : "");
}

} // namespace

// Appends to the vectors without clearing them, so it is meant to run once for a catalog. A
// failure to read the models is passed on before any member changes.
status_t DriverCatalog::Load(const char* directory)
{
    std::vector<PrinterModel> models;
    if (status_t status = load_printer_models(directory, &models); status != B_OK)
        return status;
    for (PrinterModel& model : models) {
        if (strcasecmp(model.printerClass.c_str(), kPrinterClass) == 0)
            fModels.push_back(std::move(model));
    }
    if (fModels.empty())
        return B_ENTRY_NOT_FOUND;
    // The driver table points into these strings, so they are complete before it is made.
    for (const PrinterModel& model : fModels) {
        // Names, descriptions and models are pushed in the same order, which lets FindModel and
        // MatchDevice go from an index in one vector to the entry in another.
        fNames.push_back(DriverName(model.name));
        fDescriptions.push_back(model.manufacturer + " " + model.model);
    }
    for (size_t i = 0; i < fModels.size(); i++) {
        // The table borrows its characters from the three vectors. Adding to one of them later
        // could move its strings and leave these pointers dangling.
        fDrivers.push_back(
            {fNames[i].c_str(), fDescriptions[i].c_str(), fModels[i].deviceId.c_str(), nullptr});
    }
    for (size_t i = 0; i < std::size(kIconSizes); i++)
        fIcons[i] = printer_icon_png(kIconSizes[i]);
    return B_OK;
}

const PrinterModel* DriverCatalog::FindModel(const char* driverName) const
{
    // With two equal names the first model wins. The pointer returned leads into fModels and lives
    // as long as the catalog's entry does.
    for (size_t i = 0; i < fNames.size(); i++) {
        if (driverName != nullptr && fNames[i] == driverName)
            return &fModels[i];
    }
    return nullptr;
}

const char* DriverCatalog::DriverNamed(const char* name) const
{
    const std::string wanted = DriverName(name);
    for (const std::string& driver : fNames) {
        if (driver == wanted)
            return driver.c_str();
    }
    return nullptr;
}

const char* DriverCatalog::MatchDevice(const char* deviceId) const
{
    if (deviceId == nullptr || *deviceId == '\0')
        return nullptr;
    const DeviceIdentity device = IdentityOf(deviceId);
    for (size_t i = 0; i < fModels.size(); i++) {
        const DeviceIdentity model = IdentityOf(fModels[i].deviceId.c_str());
        // Both maker and model must agree, ignoring case. A catalog entry whose ID names no model
        // is passed over, as its empty string would otherwise equal that of a device that gives
        // none.
        if (!model.model.empty() && strcasecmp(device.maker.c_str(), model.maker.c_str()) == 0 &&
            strcasecmp(device.model.c_str(), model.model.c_str()) == 0)
            return fNames[i].c_str();
    }
    return nullptr;
}

bool DriverCatalog::DescribePrinter(const char* driverName, pappl_pr_driver_data_t* data)
{
    const PrinterModel* model = FindModel(driverName);
    if (model == nullptr)
        return false;
    data->extension = const_cast<PrinterModel*>(model);
    RasterJob::Install(data);
    snprintf(data->make_and_model, sizeof data->make_and_model, "%s %s",
             model->manufacturer.c_str(), model->model.c_str());
    data->ppm = 2;
    for (size_t i = 0; i < std::size(kIconSizes); i++) {
        data->icons[i].data = fIcons[i].data();
        data->icons[i].datalen = fIcons[i].size();
    }
    data->identify_cb = Identify;
    data->identify_supported = data->identify_default = PAPPL_IDENTIFY_ACTIONS_DISPLAY;
    // The printers cannot tell their ink level: the cartridge is reported to IPP clients at
    // a level nobody knows, and PAPPL's page of supplies, which would draw it as a bar, is
    // left out.
    data->has_supplies = false;
    data->kind = PAPPL_KIND_DOCUMENT | PAPPL_KIND_ENVELOPE;
    data->orient_default = IPP_ORIENT_PORTRAIT;
    // Monochrome stays the default; a model with inks prints colour when a job asks.
    data->color_supported = PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_MONOCHROME;
    if (model->PrintsColour())
        data->color_supported |= PAPPL_COLOR_MODE_COLOR;
    data->content_default = PAPPL_CONTENT_AUTO;
    // Draft and high send the printer's draft and high modes and the tone curve of the
    // medium; normal leaves the printer in its own mode, as a job always has.
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_AUTO;
    // A colour job prints sRGB raster in colour, a monochrome one in black.
    data->raster_types = PAPPL_PWG_RASTER_TYPE_SGRAY_8 | PAPPL_PWG_RASTER_TYPE_SRGB_8;
    data->format = DocumentFormat::kDriverFormat;
    data->duplex = PAPPL_DUPLEX_NONE;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    // The model's resolutions; the raster a client sends comes at one of them. They are
    // listed lowest first: PAPPL 1.3.1 prints a job that names no printer-resolution at the
    // first for print-quality draft and the last for high, which are then 180 dpi and
    // 720 x 360 where the model has it, else 360, as stipple print --quality chooses.
    data->num_resolution = 0;
    for (const PrintResolution& resolution : bjc_print_resolutions()) {
        if (model->HasResolution(resolution.name) && data->num_resolution < PAPPL_MAX_RESOLUTION) {
            data->x_resolution[data->num_resolution] = int(resolution.xres);
            data->y_resolution[data->num_resolution++] = int(resolution.yres);
        }
    }
    if (data->num_resolution == 0) {
        data->num_resolution = 1;
        data->x_resolution[0] = data->y_resolution[0] = model->resolution;
    }
    data->x_default = data->y_default = model->resolution;
    DescribeMedia(*model, data);
    return true;
}

void DriverCatalog::ReportSupplies(pappl_printer_t* printer)
{
    std::vector<pappl_supply_t> supplies = SuppliesOf(ModelOf(printer));
    papplPrinterSetSupplies(printer, int(supplies.size()), supplies.data());
}

const PrinterModel* DriverCatalog::ModelOf(pappl_printer_t* printer)
{
    // PAPPL fills a local copy of the driver data, but its extension still points to the catalog's
    // model, so the result outlasts this function.
    pappl_pr_driver_data_t data;
    if (papplPrinterGetDriverData(printer, &data) == nullptr)
        return nullptr;
    return static_cast<const PrinterModel*>(data.extension);
}

std::string DriverCatalog::DriverName(const std::string& modelName)
{
    std::string name;
    // Each byte gives one character: "BJC 4000" becomes "bjc-4000". Taking it as unsigned keeps
    // bytes above 127 from reaching isalnum as negative values, which it does not accept.
    for (unsigned char c : modelName)
        name += std::isalnum(c) ? char(std::tolower(c)) : '-';
    return name;
}
