/*
 * Checks the PPD text that ppd_for_model writes for a PrinterModel, and that read_ppd_inks and
 * read_ppd_media get the model's inks and media back from it. Most models are built in memory by
 * model_with_margins; the media test loads shipped ones. Options are mostly matched as whole
 * lines, so a change of spacing or wording in the writer shows up here. The readers take a path,
 * so the text goes through a temporary file first.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <Errors.h>
#include <gtest/gtest.h>

#include "catalog/PrinterModel.h"
#include "cups/PpdInks.h"
#include "cups/PpdWriter.h"

namespace
{

// The values follow the order of PrinterModel's fields, so a field added before margins must be
// added here too. Fields not listed, such as inks, cartridges and resolutions, keep their defaults
// until a test sets them.
PrinterModel model_with_margins(Margins margins)
{
    return {"BJC-9", "bjc", "Canon", "BJC-9 Series", "MFG:Canon;MDL:BJC-9 Series;", 360, margins};
}

// A line break is needed on both sides, so part of a line does not match. The first line of a PPD
// has none before it and cannot be found this way.
bool has_line(const std::string& ppd, const std::string& line)
{
    return ppd.find("\n" + line + "\n") != std::string::npos;
}

} // namespace

TEST(PpdWriterTest, TheModelsFactsGoIntoItsPpd)
{
    // All four margins differ, so two that were swapped would show. On Letter, 612 by 792, the
    // right edge is 612 - 11 = 601 and the top 792 - 9.5 = 782.5; on A4 they are 595.28 - 11 =
    // 584.28 and 841.89 - 9.5 = 832.39.
    const std::string ppd = ppd_for_model(model_with_margins({12, 9.5, 11, 24}));
    const char* const lines[] = {
        "*1284DeviceID: \"MFG:Canon;MDL:BJC-9 Series;\"",
        "*ModelName: \"Canon BJC-9\"",
        "*cupsFilter2: \"application/vnd.cups-raster application/vnd.stipple-bjc 100 "
        "rastertostipple\"",
        // left, bottom, right, top: the margins taken from each edge of the sheet.
        "*ImageableArea Letter/US Letter: \"12 24 601 782.5\"",
        "*ImageableArea A4/A4: \"12 24 584.28 832.39\"",
        "*PaperDimension EnvDL/Envelope DL: \"311.81 623.62\"",
        "*PageSize A5/A5: \"<</PageSize[419.53 595.28]/ImagingBBox null>>setpagedevice\"",
        "*DefaultPageSize: Letter",
        "*Resolution 360dpi/360 dpi: \"<</HWResolution[360 360]/cupsBitsPerColor "
        "8/cupsColorOrder 0/cupsColorSpace 0>>setpagedevice\"",
    };
    for (const char* line : lines)
        EXPECT_TRUE(has_line(ppd, line)) << line;
    EXPECT_EQ(ppd.rfind("*PPD-Adobe: \"4.3\"\n", 0), 0u);
}

TEST(PpdWriterTest, AModelWithAChoiceOfCartridgeOffersIt)
{
    PrinterModel model = model_with_margins({});
    // Without a list of cartridges the word must not occur anywhere in the PPD.
    EXPECT_EQ(ppd_for_model(model).find("Cartridge"), std::string::npos);
    model.inks = ModelInks::kThreeColour;
    // The first name becomes the option's default, here color.
    model.cartridges = {"color", "black"};
    const std::string ppd = ppd_for_model(model);
    for (const char* line : {"*OpenUI *Cartridge/Cartridge: PickOne", "*DefaultCartridge: color",
                             "*Cartridge color/Colour cartridge: \"\"",
                             "*Cartridge black/Black cartridge: \"\"", "*CloseUI: *Cartridge"})
        EXPECT_TRUE(has_line(ppd, line)) << line;
}

TEST(PpdWriterTest, PcFileNamesAreEightThreeCapitals)
{
    const struct {
        const char* model;
        // The dash is dropped before the name is cut to eight characters: BJC-12345678 becomes
        // BJC12345678 and then BJC12345. Cut first, it would keep one digit fewer.
        const char* pcFileName;
    } cases[] = {
        {"BJC-4300", "BJC4300.PPD"},
        {"BJC-265SP", "BJC265SP.PPD"},
        {"bj-130e", "BJ130E.PPD"},
        {"BJC-12345678", "BJC12345.PPD"},
    };
    for (const auto& c : cases) {
        PrinterModel model = model_with_margins({});
        model.name = c.model;
        EXPECT_EQ(pc_file_name(model), c.pcFileName) << c.model;
    }
}

// A colour model offers RGB beside the default Gray, with a preset for each colour mode and
// quality mode (CUPS maps print-color-mode through them), and names its inks for the
// filter, which reads them back from the PPD; a black-only model offers Gray alone.
TEST(PpdWriterTest, AColourModelOffersRgbAndNamesItsInks)
{
    const std::string rgb = "*ColorModel RGB/Color: \"<</cupsBitsPerColor 8/cupsColorOrder "
                            "0/cupsColorSpace 1>>setpagedevice\"";
    for (ModelInks inks :
         {ModelInks::kFourColour, ModelInks::kThreeColour, ModelInks::kBlackOnly}) {
        SCOPED_TRACE(model_inks_name(inks));
        PrinterModel model = model_with_margins({});
        model.inks = inks;
        const std::string ppd = ppd_for_model(model);
        const bool colour = inks != ModelInks::kBlackOnly;
        EXPECT_TRUE(has_line(ppd, "*DefaultColorModel: Gray"));
        EXPECT_EQ(has_line(ppd, rgb), colour);
        EXPECT_TRUE(has_line(ppd, colour ? "*ColorDevice: True" : "*ColorDevice: False"));
        EXPECT_EQ(has_line(ppd, "*APPrinterPreset RGB_High/Color, High: \"*ColorModel RGB "
                                "*cupsPrintQuality High"),
                  colour);
        // The inks keyword is left out for a black-only model, so the read below must take its
        // absence as black only.
        EXPECT_EQ(ppd.find(std::string("*") + kPpdInksKeyword) != std::string::npos, colour);

        // An array and not a pointer to a literal, because mkstemp writes the name it chose over
        // the X's. It also creates the file, so the descriptor can be closed and the file opened
        // again by name.
        char path[] = "/tmp/stipple-ppd-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        std::ofstream(path) << ppd;
        EXPECT_EQ(read_ppd_inks(path), inks);
        unlink(path);
    }
    // A PPD that cannot be opened also counts as black only, since the reader returns inks and no
    // error.
    EXPECT_EQ(read_ppd_inks("/nonexistent/stipple.ppd"), ModelInks::kBlackOnly);
}

// The Resolution option offers what the model file lists, 720 x 360 dpi among them.
TEST(PpdWriterTest, ResolutionOffersTheModelsResolutions)
{
    const std::string wide = "*Resolution 720x360dpi/720 x 360 dpi: \"<</HWResolution[720 "
                             "360]/cupsBitsPerColor 8/cupsColorOrder 0/cupsColorSpace "
                             "0>>setpagedevice\"";
    PrinterModel model = model_with_margins({});
    // No resolutions are set yet, so the wide one must be missing.
    EXPECT_FALSE(has_line(ppd_for_model(model), wide));
    model.resolutions = {"180", "360", "720x360"};
    const std::string ppd = ppd_for_model(model);
    EXPECT_TRUE(has_line(ppd, wide));
    // The default is the model's own resolution, 360, though 180 comes first in the list.
    EXPECT_TRUE(has_line(ppd, "*DefaultResolution: 360dpi"));
}

// MediaType offers the model's own media, and the PPD names them for the filter with the
// model's codes; a PPD from before it named them gives every medium by its usual code.
TEST(PpdWriterTest, MediaTypeOffersTheModelsMediaAndNamesTheirCodes)
{
    const std::string film = "*MediaType glossy-film/Glossy film: "
                             "\"<</MediaType(glossy-film)>>setpagedevice\"";
    struct Case {
        const char* model;
        bool offersFilm;
        unsigned char filmCode;
    } cases[] = {{"BJC-600", false, 0}, {"BJC-4300", true, 0x60}, {"BJC-1000", true, 0x70}};
    // One file serves all the cases and the two short PPDs after them; each opening for writing
    // empties it, so nothing of the PPD before is left to be read.
    char path[] = "/tmp/stipple-ppd-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::vector<MediaType> media;
    std::string problem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        PrinterModel model;
        ASSERT_EQ(load_printer_model(STIPPLE_MODEL_DIR, c.model, &model), B_OK);
        const std::string ppd = ppd_for_model(model);
        EXPECT_TRUE(has_line(ppd, "*DefaultMediaType: plain"));
        EXPECT_EQ(has_line(ppd, film), c.offersFilm);
        std::ofstream(path) << ppd;
        ASSERT_EQ(read_ppd_media(path, &media, &problem), B_OK) << problem;
        EXPECT_EQ(media_type_names(media), media_type_names(model.media));
        const MediaType* read = find_media_type("glossy-film", media);
        // The code that must survive the PPD is supplyCode, which differs between models: 0x60 on
        // the BJC-4300, 0x70 on the BJC-1000. A medium the model lacks is compared as 0.
        EXPECT_EQ(read != nullptr ? read->supplyCode : 0, c.filmCode);
    }
    std::ofstream(path) << "*PPD-Adobe: \"4.3\"\n";
    ASSERT_EQ(read_ppd_media(path, &media, &problem), B_OK);
    EXPECT_EQ(media_type_names(media), media_type_names());
    // A media line with an unknown name is an error, whereas a missing line is not: the reader
    // does not fall back to the usual media here, and its reason names the word at fault.
    std::ofstream(path) << "*StippleMedia: \"plain velvet\"\n";
    EXPECT_EQ(read_ppd_media(path, &media, &problem), B_BAD_DATA);
    EXPECT_NE(problem.find("StippleMedia is damaged: there is no media type \"velvet\""),
              std::string::npos)
        << problem;
    unlink(path);
}
