/*
 * Checks how model files become PrinterModel values, through load_printer_models for a whole
 * directory and load_printer_model for one name. Some tests read the shipped files in
 * STIPPLE_MODEL_DIR, so a change to those files can fail them; the others write small files into a
 * TemporaryDirectory. Failures are judged by the status, by a reason that names the file or the
 * fault, and by the result left empty.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include <Errors.h>
#include <gtest/gtest.h>

#include "catalog/PrinterModel.h"
#include "tests/storage/TemporaryDirectory.h"

namespace
{

// The stream is a temporary, so the file is written out and closed when the statement ends, before
// a loader opens it. The name may lead into a folder of the directory if that folder exists
// already.
void add_model_file(const TemporaryDirectory& directory, const std::string& name,
                    const std::string& text)
{
    std::ofstream(directory / name) << text;
}

} // namespace

TEST(PrinterModelTest, ReadsTheShippedModelsSortedWithClassDefaults)
{
    std::vector<PrinterModel> models;
    std::string problem;
    ASSERT_EQ(load_printer_models(STIPPLE_MODEL_DIR, &models, &problem), B_OK) << problem;
    // A lower bound, so a newly shipped model does not fail the test.
    ASSERT_GT(models.size(), 20u);
    // Strictly less, so the names must be in byte order and no name may come twice.
    for (size_t i = 1; i < models.size(); i++)
        EXPECT_LT(models[i - 1].name, models[i].name);

    auto bjc600 = std::find_if(models.begin(), models.end(),
                               [](const PrinterModel& model) { return model.name == "BJC-600"; });
    ASSERT_NE(bjc600, models.end());
    EXPECT_EQ(bjc600->printerClass, "bjc");
    EXPECT_EQ(bjc600->manufacturer, "Canon");
    EXPECT_EQ(bjc600->model, "BJC-600");
    // The device ID joins the manufacturer and the model: Canon and BJC-600 give
    // MFG:Canon;MDL:BJC-600;.
    EXPECT_EQ(bjc600->deviceId, "MFG:Canon;MDL:BJC-600;");
    EXPECT_EQ(bjc600->resolution, 360);
    EXPECT_EQ(bjc600->margins.left, 10);
    EXPECT_EQ(bjc600->margins.top, 9);
    EXPECT_EQ(bjc600->margins.right, 10);
    EXPECT_EQ(bjc600->margins.bottom, 20);
    // Resolutions are held as words, not numbers, so one such as 720x360 can differ between the
    // two directions.
    EXPECT_EQ(bjc600->resolutions, std::vector<std::string>({"180", "360"}));
    EXPECT_FALSE(bjc600->HasResolution("720x360"));
    auto bjc4300 = std::find_if(models.begin(), models.end(),
                                [](const PrinterModel& model) { return model.name == "BJC-4300"; });
    ASSERT_NE(bjc4300, models.end());
    EXPECT_TRUE(bjc4300->HasResolution("720x360"));
    // BJ-130e comes first because the dash sorts before the C of the BJC names.
    EXPECT_EQ(models.front().name, "BJ-130e");
    EXPECT_EQ(models.front().printerClass, "bj130e");
}

TEST(PrinterModelTest, LaterLinesSetTheModelNameAndMargins)
{
    TemporaryDirectory directory;
    // The class line may be indented, parted by a tab, followed by further words and ended by CR
    // LF, and the blank line after it is passed over. The mdl value loses the blanks around it but
    // keeps the one inside.
    add_model_file(directory, "BJC-9",
                   "  class\tbjc  extra words\r\n\nmdl  BJC-9 Series \nmargins 12 9.5 12 "
                   "24\n");
    // This text has no class line, yet the load succeeds with one model: names that begin with a
    // dot are passed over here, although list_model_directory returns them.
    add_model_file(directory, ".hidden", "not a model");
    std::vector<PrinterModel> models;
    ASSERT_EQ(load_printer_models(directory.Path().c_str(), &models), B_OK);
    ASSERT_EQ(models.size(), 1u);
    // The mdl line changes the model and the device ID, while the name stays that of the file.
    EXPECT_EQ(models[0].name, "BJC-9");
    EXPECT_EQ(models[0].model, "BJC-9 Series");
    EXPECT_EQ(models[0].deviceId, "MFG:Canon;MDL:BJC-9 Series;");
    // The second margin is the top and the fourth the bottom. Both numbers are exact in binary, so
    // plain equality holds.
    EXPECT_EQ(models[0].margins.top, 9.5);
    EXPECT_EQ(models[0].margins.bottom, 24);
}

// One bad file fails the whole load and leaves the list empty, even with a good file beside it.
TEST(PrinterModelTest, DamagedModelFilesFailTheWholeDirectoryAndNameTheFile)
{
    struct Case {
        const char* text;
        const char* problem;
    };
    // The line is 610 characters long, 10 of the class line and 600 of x, and would name a class
    // if it were shorter. The table below keeps a pointer into this string, so the string must
    // outlive the table and stay unchanged.
    const std::string longLine = "class bjc " + std::string(600, 'x');
    // Each problem is a fragment of the expected reason. The class must stand on the very first
    // line: a line break before it fails here, although printer_class_of_line passes over one. A
    // number that parses but is out of range, as -3, gets another reason than nan, which does not
    // count as a number.
    const Case cases[] = {
        {"", "the first line"},
        {"Class bjc\n", "the first line"},
        {"class\n", "the first line"},
        {"\nclass bjc\n", "the first line"},
        {"class bjc\nmargin 1 2 3 4\n", "unknown key \"margin\""},
        {"class bjc\nmargins 1 2 3\n", "four numbers"},
        {"class bjc\nmargins 1 2 3 4 5\n", "four numbers"},
        {"class bjc\nmargins 1 2 -3 4\n", "outside"},
        {"class bjc\nmargins 1 2 nan 4\n", "four numbers"},
        {"class bjc\nmdl A;B\n", "mdl"},
        {"class bjc\nmdl\n", "mdl"},
        {longLine.c_str(), "longer"},
        {"class bjc\nresolutions 180 300\n", "not \"300\""},
        {"class bjc\nresolutions 180 720x360\n", "must name the class's resolution, 360"},
        {"class bjc\ninks cmy\ncartridges color photo\n", "not \"photo\""},
        {"class bjc\ninks cmy\ncartridges black color black\n", "\"black\" twice"},
        {"class bjc\ninks cmy\ncartridges color\n", "two or more"},
        {"class bjc\ncartridges color black\n", "color cartridge needs the model's inks line"},
        {"class bjc\nmedia\n", "plain first"},
        {"class bjc\nmedia coated plain\n", "plain first"},
        {"class bjc\nmedia plain glossy\n", "no media type \"glossy\"; the media types are: plain"},
        {"class bjc\nmedia plain card card\n", "\"card\" twice"},
        {"class bjc\nmedia plain glossy-film=0x75\n", "code of glossy-film"},
        {"class bjc\nmedia plain glossy-film=70\n", "code of glossy-film"},
        {"class bjc\nmedia plain glossy-film=\n", "code of glossy-film"},
        {"class bjc\nmedia plain glossy-film=0x700\n", "code of glossy-film"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new directory for each case, so that Bad holds the one fault the load can meet.
        TemporaryDirectory directory;
        add_model_file(directory, "Good", "class bjc\n");
        add_model_file(directory, "Bad", c.text);
        std::vector<PrinterModel> models;
        std::string problem;
        EXPECT_EQ(load_printer_models(directory.Path().c_str(), &models, &problem), B_BAD_DATA);
        EXPECT_TRUE(models.empty());
        // A search backwards from position 0 can match at the start alone, so the reason must
        // begin with the file's name.
        EXPECT_EQ(problem.rfind("Bad: ", 0), 0u) << problem;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

TEST(PrinterModelTest, TheCartridgesLineNamesTheChoiceTheDefaultFirst)
{
    TemporaryDirectory directory;
    // The inks line may follow the cartridges line that needs it.
    add_model_file(directory, "BJC-9", "class bjc\ncartridges black color\ninks cmy\n");
    // A model with colour inks but no cartridges line, to show that inks alone give no choice of
    // cartridge.
    add_model_file(directory, "BJC-10", "class bjc\ninks cmyk\n");
    std::vector<PrinterModel> models;
    std::string problem;
    ASSERT_EQ(load_printer_models(directory.Path().c_str(), &models, &problem), B_OK) << problem;
    ASSERT_EQ(models.size(), 2u);
    // Names sort as text, so BJC-10 comes before BJC-9: index 1 is the model with the choice and
    // index 0 the one without.
    const PrinterModel& choice = models[1];
    EXPECT_EQ(choice.cartridges, std::vector<std::string>({"black", "color"}));
    EXPECT_EQ(choice.CartridgeNames(), "black (the default), color");
    // An assertion, because the lines below dereference what the lookup returns.
    ASSERT_NE(choice.FindCartridge("color"), nullptr);
    // The inks depend on the cartridge as well as the model: the colour one gives the model's own
    // inks, here cmy, and the black one leaves black alone.
    EXPECT_EQ(choice.InksWith(*choice.FindCartridge("color")), ModelInks::kThreeColour);
    EXPECT_EQ(choice.InksWith(*choice.FindCartridge("black")), ModelInks::kBlackOnly);
    EXPECT_EQ(choice.FindCartridge("photo"), nullptr);
    EXPECT_TRUE(models[0].cartridges.empty());
    EXPECT_EQ(models[0].FindCartridge("color"), nullptr);

    // The shipped families: the BJC-210's colour cartridge has no black, the BJC-4300's has.
    PrinterModel model;
    ASSERT_EQ(load_printer_model(STIPPLE_MODEL_DIR, "BJC-210", &model), B_OK);
    EXPECT_EQ(model.cartridges, std::vector<std::string>({"color", "black"}));
    EXPECT_EQ(model.InksWith(*model.FindCartridge("color")), ModelInks::kThreeColour);
    ASSERT_EQ(load_printer_model(STIPPLE_MODEL_DIR, "BJC-4300", &model), B_OK);
    EXPECT_EQ(model.InksWith(*model.FindCartridge("color")), ModelInks::kFourColour);
    ASSERT_EQ(load_printer_model(STIPPLE_MODEL_DIR, "BJC-600", &model), B_OK);
    // The same object held the BJC-4300 before, so the empty list also shows that a load replaces
    // the earlier model's cartridges.
    EXPECT_TRUE(model.cartridges.empty());
}

// A model takes the media its file names, by its own code where the line gives one; one
// without the line takes Ghostscript's six by their codes, as every model did.
TEST(PrinterModelTest, TheMediaLineNamesTheModelsMediaAndCodes)
{
    // A supply code has a meaning for its model alone: 0x60 is glossy film on the BJC-4300 but
    // glossy paper on the BJC-1000.
    struct Case {
        const char* model;
        const char* media;
        unsigned char glossyFilm; // ESC ( l's code; 0: the model does not take it
        unsigned char glossyPaper;
    } cases[] = {
        {"BJC-600", "plain, coated, transparency, envelope, card, other", 0, 0},
        {"BJC-7000", "plain, coated, transparency, envelope, card, other", 0, 0},
        {"BJC-4300",
         "plain, coated, transparency, glossy-film, glossy-paper, envelope, card, other", 0x60,
         0x50},
        {"BJC-1000",
         "plain, coated, transparency, glossy-film, glossy-paper, envelope, card, other", 0x70,
         0x60},
        {"BJC-2100",
         "plain, coated, transparency, glossy-film, glossy-paper, envelope, card, other", 0x70,
         0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        PrinterModel model;
        std::string problem;
        ASSERT_EQ(load_printer_model(STIPPLE_MODEL_DIR, c.model, &model, &problem), B_OK)
            << problem;
        EXPECT_EQ(media_type_names(model.media), c.media);
        // The film is looked up by the program's own name and the paper by its PWG name, so both
        // lookups are tried. A null result means the model does not take the medium and is
        // compared as 0.
        const MediaType* film = find_media_type("glossy-film", model.media);
        const MediaType* paper = find_pwg_media_type("photographic-glossy", model.media);
        EXPECT_EQ(film != nullptr ? film->supplyCode : 0, c.glossyFilm);
        EXPECT_EQ(paper != nullptr ? paper->supplyCode : 0, c.glossyPaper);
        // ESC ( c names them as on every model, and Ghostscript's six keep their codes.
        if (film != nullptr) {
            // The two codes of a medium are separate: on the BJC-1000 the film has code 0x60 but
            // supplyCode 0x70.
            EXPECT_EQ(film->code, 0x60);
        }
        // Each model in the table takes at least these media, so the lookups below find an entry
        // for every one.
        for (const MediaType& medium : bjc_class_media()) {
            EXPECT_EQ(find_media_type(medium.name, model.media)->code, medium.code);
            EXPECT_EQ(find_media_type(medium.name, model.media)->supplyCode, medium.code);
        }
        // The words of the list read back into the same list.
        std::vector<MediaType> again;
        // The list written as words must be a form the reader takes, and writing it a second time
        // must give the same words.
        ASSERT_EQ(read_media_list(media_list_words(model.media), &again, &problem), B_OK);
        EXPECT_EQ(media_list_words(again), media_list_words(model.media));
    }
}

TEST(PrinterModelTest, AFifoOrAMissingDirectoryFailsWithoutBlocking)
{
    TemporaryDirectory directory;
    // Opening a FIFO for reading normally waits for a writer, and none comes here: a loader that
    // opened it that way would hang the test rather than fail it.
    ASSERT_EQ(mkfifo((directory / "Pipe").c_str(), 0600), 0);
    std::vector<PrinterModel> models;
    std::string problem;
    EXPECT_EQ(load_printer_models(directory.Path().c_str(), &models, &problem), B_BAD_DATA);
    EXPECT_EQ(problem.rfind("Pipe: ", 0), 0u) << problem;

    // A directory that is not there has a status of its own, apart from the B_BAD_DATA of one that
    // holds a bad entry.
    EXPECT_EQ(load_printer_models("/nonexistent/bubblejet", &models, &problem), B_ENTRY_NOT_FOUND);
    EXPECT_TRUE(models.empty());
}

// One model by its name: found by the rules of the whole directory, and only ever a file of
// the directory itself.
TEST(PrinterModelTest, OneModelIsReadByItsFileName)
{
    TemporaryDirectory directory;
    add_model_file(directory, "BJC-1", "class bjc\n");
    // This file would fail a load of the whole directory, but BJC-1 can still be loaded by name
    // beside it.
    add_model_file(directory, "Bad", "class\n");
    std::filesystem::create_directory(directory / "sub");
    // The file exists and is valid, so the refusal of sub/BJC-2 comes from its name and not from a
    // failed open.
    add_model_file(directory, "sub/BJC-2", "class bjc\n");
    struct Case {
        std::string name;
        status_t status;
    };
    // A name that cannot be a single entry of the directory is B_BAD_VALUE, a plain name with no
    // entry B_ENTRY_NOT_FOUND, and an entry that is no model, a folder included, B_BAD_DATA. The
    // last name is seven bytes: BJC-1, a NUL and x. Its length is given because the string would
    // otherwise end at the NUL and name the existing BJC-1, which is also what a loader that
    // passed it on as a C string would open.
    const Case cases[] = {
        {"BJC-1", B_OK},
        {"BJC-9", B_ENTRY_NOT_FOUND},
        {"Bad", B_BAD_DATA},
        {"sub", B_BAD_DATA},
        {"sub/BJC-2", B_BAD_VALUE},
        {"..", B_BAD_VALUE},
        {"", B_BAD_VALUE},
        {std::string("BJC-1\0x", 7), B_BAD_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrinterModel model;
        std::string problem;
        EXPECT_EQ(load_printer_model(directory.Path().c_str(), c.name, &model, &problem), c.status);
        // The model starts out fresh in each turn, so an empty class shows that a failed load did
        // not leave half a model behind.
        EXPECT_EQ(model.printerClass, c.status == B_OK ? "bjc" : "");
        EXPECT_EQ(problem.empty(), c.status == B_OK) << problem;
    }
}
