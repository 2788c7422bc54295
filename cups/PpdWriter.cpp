#include "cups/PpdWriter.h"

#include <cctype>
#include <cstdio>
#include <sstream>

#include "catalog/MediaSize.h"
#include "catalog/PrintChoices.h"
#include "catalog/PrinterModel.h"
#include "cups/PpdInks.h"

namespace
{

// Points with at most two decimals and no trailing zeros: 612, 595.28.
std::string points(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", value);
    std::string result(text);
    // The two decimals guarantee a point that stops the loop: "600.00" becomes "600." and then
    // "600", keeping the zeros before the point, and "0.00" ends as "0".
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.')
        result.pop_back();
    return result;
}

// The PPD's choice of a quality mode: its name, capitalised.
std::string quality_choice(const PrintQuality& quality)
{
    std::string name = quality.name;
    name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
    return name;
}

void write_header(std::ostream& out, const PrinterModel& model)
{
    const std::string fullName = model.manufacturer + " " + model.name;
    out << "*PPD-Adobe: \"4.3\"\n"
        << "*FormatVersion: \"4.3\"\n"
        << "*FileVersion: \"" << STIPPLE_VERSION << "\"\n"
        << "*LanguageVersion: English\n"
        << "*LanguageEncoding: ISOLatin1\n"
        << "*PCFileName: \"" << pc_file_name(model) << "\"\n"
        << "*Manufacturer: \"" << model.manufacturer << "\"\n"
        << "*Product: \"(" << model.name << ")\"\n"
        << "*ModelName: \"" << fullName << "\"\n"
        << "*ShortNickName: \"" << fullName << "\"\n"
        << "*NickName: \"" << fullName << ", Stipple " << STIPPLE_VERSION << "\"\n"
        << "*1284DeviceID: \"" << model.deviceId << "\"\n"
        << "*PSVersion: \"(3010.000) 0\"\n"
        << "*LanguageLevel: \"3\"\n"
        << "*ColorDevice: " << (model.PrintsColour() ? "True" : "False") << "\n"
        << "*DefaultColorSpace: Gray\n"
        << "*FileSystem: False\n"
        << "*Throughput: \"1\"\n"
        << "*LandscapeOrientation: Plus90\n"
        << "*TTRasterizer: Type42\n"
        << "*cupsVersion: 2.4\n"
        << "*cupsModelNumber: 0\n"
        // The filter makes the copies and collates them, as the driver's job loop does.
        << "*cupsManualCopies: False\n"
        << "*cupsFilter2: \"application/vnd.cups-raster application/vnd.stipple-bjc 100 "
        << STIPPLE_CUPS_FILTER << "\"\n"
        << ppd_inks_line(model.inks) << ppd_media_line(model.media);
}

// Serves both PageSize and PageRegion, so the two offer the same sheets. The label brings its own
// slash, because an empty one must leave the bare keyword.
void write_page_sizes(std::ostream& out, const char* keyword, const char* label)
{
    const MediaSize& fallback = bjc_media_sizes().front();
    out << "\n*OpenUI *" << keyword << label << ": PickOne\n"
        << "*OrderDependency: 10 AnySetup *" << keyword << "\n"
        << "*Default" << keyword << ": " << fallback.ppdName << "\n";
    for (const MediaSize& media : bjc_media_sizes()) {
        // A4 comes out with /PageSize[595.28 841.89].
        out << "*" << keyword << " " << media.ppdName << "/" << media.displayName
            << ": \"<</PageSize[" << points(media.width) << " " << points(media.height)
            << "]/ImagingBBox null>>setpagedevice\"\n";
    }
    out << "*CloseUI: *" << keyword << "\n";
}

// An area is given as its lower left and upper right corners, measured from the sheet's bottom
// left, so the right and top margins are subtracted from the size. Margins of 10, 9, 10 and 20
// turn Letter into "10 20 602 783".
void write_page_areas(std::ostream& out, const Margins& margins)
{
    const MediaSize& fallback = bjc_media_sizes().front();
    out << "\n*DefaultImageableArea: " << fallback.ppdName << "\n";
    for (const MediaSize& media : bjc_media_sizes()) {
        out << "*ImageableArea " << media.ppdName << "/" << media.displayName << ": \""
            << points(margins.left) << " " << points(margins.bottom) << " "
            << points(media.width - margins.right) << " " << points(media.height - margins.top)
            << "\"\n";
    }
    out << "*DefaultPaperDimension: " << fallback.ppdName << "\n";
    for (const MediaSize& media : bjc_media_sizes()) {
        out << "*PaperDimension " << media.ppdName << "/" << media.displayName << ": \""
            << points(media.width) << " " << points(media.height) << "\"\n";
    }
}

// The model's resolutions, and its colour modes: 8-bit gray, the
// default, which the filter halftones into black dots, and on a colour model 8-bit RGB,
// which it separates into the model's inks. The filter reads the resolution from the job's
// options and the colour mode from the raster. The colour mode's code comes after the
// resolution's, which also sets gray.
void write_raster_options(std::ostream& out, const PrinterModel& model)
{
    out << "\n*OpenUI *Resolution/Resolution: PickOne\n"
        << "*OrderDependency: 10 AnySetup *Resolution\n"
        << "*DefaultResolution: " << model.resolution << "dpi\n";
    for (const PrintResolution& choice : bjc_print_resolutions()) {
        const bool listed = model.HasResolution(choice.name) ||
                            (model.resolutions.empty() && int(choice.xres) == model.resolution);
        if (!listed)
            continue;
        const std::string text =
            choice.xres == choice.yres
                ? std::to_string(choice.xres) + " dpi"
                : std::to_string(choice.xres) + " x " + std::to_string(choice.yres) + " dpi";
        out << "*Resolution " << choice.name << "dpi/" << text << ": \"<</HWResolution["
            << choice.xres << " " << choice.yres
            << "]/cupsBitsPerColor 8/cupsColorOrder 0/cupsColorSpace 0>>setpagedevice\"\n";
    }
    out << "*CloseUI: *Resolution\n"
        << "\n*OpenUI *ColorModel/Color Mode: PickOne\n"
        << "*OrderDependency: 20 AnySetup *ColorModel\n"
        << "*DefaultColorModel: Gray\n"
        << "*ColorModel Gray/Grayscale: \"<</cupsBitsPerColor 8/cupsColorOrder 0/cupsColorSpace "
           "0>>setpagedevice\"\n";
    if (model.PrintsColour()) {
        out << "*ColorModel RGB/Color: \"<</cupsBitsPerColor 8/cupsColorOrder 0/cupsColorSpace "
               "1>>setpagedevice\"\n";
    }
    out << "*CloseUI: *ColorModel\n";
}

// The model's media and the catalog's quality modes. The filter reads the choices from the
// job's options; the code sets the raster's MediaType for a filter that reads the page header.
void write_print_options(std::ostream& out, const PrinterModel& model)
{
    out << "\n*OpenUI *MediaType/Media Type: PickOne\n"
        << "*OrderDependency: 10 AnySetup *MediaType\n"
        << "*DefaultMediaType: " << model.media.front().name << "\n";
    for (const MediaType& media : model.media) {
        out << "*MediaType " << media.name << "/" << media.displayName << ": \"<</MediaType("
            << media.name << ")>>setpagedevice\"\n";
    }
    out << "*CloseUI: *MediaType\n"
        << "\n*OpenUI *cupsPrintQuality/Print Quality: PickOne\n"
        << "*OrderDependency: 10 AnySetup *cupsPrintQuality\n"
        << "*DefaultcupsPrintQuality: Normal\n";
    for (const PrintQuality& quality : bjc_print_qualities()) {
        const std::string name = quality_choice(quality);
        out << "*cupsPrintQuality " << name << "/" << name << ": \"\"\n";
    }
    out << "*CloseUI: *cupsPrintQuality\n";
}

// CUPS maps a job's print-color-mode (with its print-quality) to the PPD's choices through
// presets alone: a colour model has one for each colour mode and quality mode. A job that
// names no colour mode is monochrome, the default.
void write_color_presets(std::ostream& out, const PrinterModel& model)
{
    if (!model.PrintsColour())
        return;
    struct ColorPreset {
        const char* choice;
        const char* text;
        const char* outputMode;
    };
    const ColorPreset modes[] = {{"Gray", "Grayscale", "monochrome"}, {"RGB", "Color", "color"}};
    out << "\n";
    for (const ColorPreset& mode : modes) {
        for (const PrintQuality& quality : bjc_print_qualities()) {
            const std::string name = quality_choice(quality);
            const std::string level = name == "Draft" ? "low" : name == "High" ? "high" : "mid";
            out << "*APPrinterPreset " << mode.choice << "_" << name << "/" << mode.text << ", "
                << name << ": \"*ColorModel " << mode.choice << " *cupsPrintQuality " << name
                << "\ncom.apple.print.preset.output-mode " << mode.outputMode
                << "\ncom.apple.print.preset.quality " << level << "\"\n*End\n";
        }
    }
}

// The cartridges of a model that takes a choice, by the catalog's names, the default first;
// the filter reads the choice from the job's options.
void write_cartridge_option(std::ostream& out, const PrinterModel& model)
{
    if (model.cartridges.empty())
        return;
    out << "\n*OpenUI *Cartridge/Cartridge: PickOne\n"
        << "*OrderDependency: 10 AnySetup *Cartridge\n"
        << "*DefaultCartridge: " << model.cartridges.front() << "\n";
    for (const std::string& name : model.cartridges)
        out << "*Cartridge " << name << "/" << find_cartridge(name)->displayName << ": \"\"\n";
    out << "*CloseUI: *Cartridge\n";
}

} // namespace

// Keeps the first eight letters and digits, so "BJC-4300ex2" gives "BJC4300E.PPD". Models that
// agree in those eight share a file name, so it cannot serve as a key.
std::string pc_file_name(const PrinterModel& model)
{
    std::string name;
    for (char c : model.name) {
        // The cast matters for characters above 127: a negative char is outside what isalnum() and
        // toupper() accept.
        if (std::isalnum(static_cast<unsigned char>(c)) && name.size() < 8)
            name += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return name + ".PPD";
}

std::string ppd_for_model(const PrinterModel& model)
{
    std::ostringstream out;
    write_header(out, model);
    write_page_sizes(out, "PageSize", "/Media Size");
    write_page_sizes(out, "PageRegion", "");
    write_page_areas(out, model.margins);
    write_raster_options(out, model);
    write_print_options(out, model);
    write_cartridge_option(out, model);
    write_color_presets(out, model);
    out << "\n*DefaultFont: Courier\n";
    return out.str();
}
