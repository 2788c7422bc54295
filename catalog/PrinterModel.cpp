/*
 * Turns the text files of a model directory into PrinterModel records, and answers questions about
 * a model's inks and cartridges. load_printer_models lists and sorts the file names, then passes
 * each to load_printer_model, which reads the file into memory and gives the text to a
 * ModelFileReader. The file's first line picks the printer class and with it the defaults; later
 * lines overwrite single fields, and what depends on several lines is settled after the last one.
 * The first error ends the load, and its status goes back to the caller with the text in *problem.
 */
#include "PrinterModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <Errors.h>

#include "ModelFiles.h"
#include "PrintChoices.h"

namespace
{

// The driver reads at most 511 characters of the first line, and so does this reader; a
// model file has no business being large.
constexpr size_t kFirstLineLength = 511;
constexpr size_t kMaxFileSize = 64 * 1024;
constexpr const char* kManufacturer = "Canon";

// The margins stand in the order left, top, right, bottom. A point is 5 dots at 360 dpi, so {10,
// 9, 10, 20} comes to 50, 45, 50 and 100 dots. resolution must also appear among resolutions, the
// rule ParseResolutions holds a model file to.
struct ClassDefaults {
    const char* printerClass;
    int resolution;
    std::vector<std::string> resolutions;
    Margins margins;
};

// BJC printers print to about 3.4 mm from the sides, 3 mm from the top and 7 mm from the
// bottom; whole points just inside those keep the printable area on whole dots at 360 dpi.
// Every BJC prints at 180 and 360 dpi (Ghostscript's bjc600 and bjc800 devices offer both);
// a model with more says so in its model file.
const ClassDefaults kClassDefaults[] = {
    {B_BJC_PRINTER_CLASS, int(kBJCResolution), {"180", "360"}, {10, 9, 10, 20}},
    {B_BJ130E_PRINTER_CLASS, 180, {"180"}, {10, 9, 10, 20}},
};

// Made for one file: it keeps the file's name and the place for the message, while the model being
// filled is passed from method to method. The problem pointer is borrowed and may be null. The
// methods for single keys get a stream already past the key, so they read just the values.
class ModelFileReader
{
public:
    ModelFileReader(std::string name, std::string* problem)
        : fName(std::move(name)), fProblem(problem)
    {
    }

    status_t Parse(const std::string& text, PrinterModel* model);

private:
    status_t Fail(const std::string& why);
    status_t ParseClassLine(const std::string& line, PrinterModel* model);
    status_t ParseLine(const std::string& line, PrinterModel* model);
    status_t ParseMargins(std::istringstream& values, Margins* margins);
    status_t ParseInks(std::istringstream& values, ModelInks* inks);
    status_t ParseCartridges(std::istringstream& values, std::vector<std::string>* cartridges);
    status_t CheckCartridges(const PrinterModel& model);
    status_t ParseModelName(std::istringstream& values, PrinterModel* model);
    status_t ParseResolutions(std::istringstream& values, PrinterModel* model);
    status_t ParseMedia(std::istringstream& values, std::vector<MediaType>* media);

    std::string fName;
    std::string* fProblem;
};

// Returning the status from here lets a caller report and leave in one statement. The file's name
// is put in front, so the messages passed in need not carry it.
status_t ModelFileReader::Fail(const std::string& why)
{
    if (fProblem != nullptr)
        *fProblem = fName + ": " + why;
    return B_BAD_DATA;
}

// Has to run before the other lines are read, because it writes the defaults they replace. A class
// that is not in kClassDefaults leaves the resolution at 0 and the margins at zero. Inks,
// cartridges and media are set back as well, so a file without those lines gets black only, no
// choice of cartridge and the class's media.
status_t ModelFileReader::ParseClassLine(const std::string& line, PrinterModel* model)
{
    if (line.size() > kFirstLineLength)
        return Fail("the first line is longer than 511 characters");
    const std::string printerClass = printer_class_of_line(line.c_str());
    if (printerClass.empty())
        return Fail("the first line is not \"class\" and a printer class");
    model->printerClass = printerClass;
    model->manufacturer = kManufacturer;
    model->model = fName;
    model->resolution = 0;
    model->margins = {};
    model->inks = ModelInks::kBlackOnly;
    model->cartridges.clear();
    model->media = bjc_class_media();
    for (const ClassDefaults& defaults : kClassDefaults) {
        if (printerClass == defaults.printerClass) {
            model->resolution = defaults.resolution;
            model->resolutions = defaults.resolutions;
            model->margins = defaults.margins;
        }
    }
    return B_OK;
}

status_t ModelFileReader::ParseMargins(std::istringstream& values, Margins* margins)
{
    Margins read{};
    std::string rest;
    // The last read is meant to fail: if it finds a fifth word, the line has too much on it. "10 9
    // 10 20" passes, while "10 9 10" and "10 9 10 20 pt" do not.
    if (!(values >> read.left >> read.top >> read.right >> read.bottom) || (values >> rest))
        return Fail("margins takes four numbers: left, top, right, bottom in points");
    for (double edge : {read.left, read.top, read.right, read.bottom}) {
        // Both ends are allowed, and 144 points is two inches. Written as a negated range, the
        // test also turns away a NaN, for which both comparisons are false.
        if (!(edge >= 0 && edge <= 144))
            return Fail("a margin lies outside 0 to 144 points");
    }
    *margins = read;
    return B_OK;
}

status_t ModelFileReader::ParseInks(std::istringstream& values, ModelInks* inks)
{
    std::string name, rest;
    // find_model_inks answers kBlackOnly for a name it does not know, so that value serves as the
    // error here. A monochrome model therefore has no inks line at all.
    if (!(values >> name) || (values >> rest) || find_model_inks(name) == ModelInks::kBlackOnly)
        return Fail("inks takes cmyk or cmy");
    *inks = find_model_inks(name);
    return B_OK;
}

// Collects into a local list and moves it out at the end, so a bad line leaves *cartridges as it
// was. The order of the words is kept, since the first is the default.
status_t ModelFileReader::ParseCartridges(std::istringstream& values,
                                          std::vector<std::string>* cartridges)
{
    std::vector<std::string> names;
    std::string name;
    while (values >> name) {
        if (find_cartridge(name) == nullptr)
            return Fail("cartridges takes color and black, not \"" + name + "\"");
        if (std::find(names.begin(), names.end(), name) != names.end())
            return Fail("cartridges names \"" + name + "\" twice");
        names.push_back(name);
    }
    if (names.size() < 2)
        return Fail("cartridges names two or more cartridges, the default first");
    *cartridges = std::move(names);
    return B_OK;
}

// Read once the whole file is, since the inks line may come after the cartridges line.
status_t ModelFileReader::CheckCartridges(const PrinterModel& model)
{
    for (const std::string& name : model.cartridges) {
        // The pointer needs no null check, because ParseCartridges let in only names that
        // find_cartridge knows.
        if (find_cartridge(name)->PrintsColour() && !model.PrintsColour())
            return Fail("the " + name + " cartridge needs the model's inks line");
    }
    return B_OK;
}

// The MDL goes into a 1284 device ID and a quoted PPD string: no separator of either.
status_t ModelFileReader::ParseModelName(std::istringstream& values, PrinterModel* model)
{
    // Takes the rest of the line rather than one word, so a name may contain spaces; the loop then
    // trims separators from its end. The result replaces the file's name, which ParseClassLine put
    // in model as the default.
    std::string name;
    std::getline(values >> std::ws, name);
    while (!name.empty() && std::strchr(kModelLineSeparators, name.back()) != nullptr)
        name.pop_back();
    if (name.empty() || name.find_first_of(":;\"") != std::string::npos)
        return Fail("mdl takes a name without ':', ';' or '\"'");
    model->model = name;
    return B_OK;
}

status_t ModelFileReader::ParseResolutions(std::istringstream& values, PrinterModel* model)
{
    std::vector<std::string> names;
    std::string name;
    while (values >> name) {
        if (find_print_resolution(name) == nullptr)
            return Fail("resolutions takes 180, 360 or 720x360, not \"" + name + "\"");
        names.push_back(name);
    }
    // A job that names no resolution prints at the class's, so the list may not leave it out. For
    // a class at 180 dpi, "180 360" passes and "360" alone fails.
    const std::string current = std::to_string(model->resolution);
    if (std::find(names.begin(), names.end(), current) == names.end())
        return Fail("resolutions must name the class's resolution, " + current);
    model->resolutions = std::move(names);
    return B_OK;
}

// The list goes through read_media_list, which also reads the media line of a PPD, so the two
// share one syntax. Its message lands in a local string first, so that Fail can add the file's
// name and cope with a null fProblem.
status_t ModelFileReader::ParseMedia(std::istringstream& values, std::vector<MediaType>* media)
{
    std::string words, problem;
    std::getline(values, words);
    if (read_media_list(words, media, &problem) != B_OK)
        return Fail(problem);
    return B_OK;
}

status_t ModelFileReader::ParseLine(const std::string& line, PrinterModel* model)
{
    std::istringstream values(line);
    std::string key;
    // Blank lines and comment lines count as read without error. Any other first word must match a
    // key exactly, so a misspelt key is reported rather than ignored.
    if (!(values >> key) || key.front() == '#')
        return B_OK;
    if (key == "cartridges")
        return ParseCartridges(values, &model->cartridges);
    if (key == "inks")
        return ParseInks(values, &model->inks);
    if (key == "margins")
        return ParseMargins(values, &model->margins);
    if (key == "mdl")
        return ParseModelName(values, model);
    if (key == "media")
        return ParseMedia(values, &model->media);
    if (key == "resolutions")
        return ParseResolutions(values, model);
    return Fail("unknown key \"" + key + "\"");
}

status_t ModelFileReader::Parse(const std::string& text, PrinterModel* model)
{
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    model->name = fName;
    status_t status = ParseClassLine(line, model);
    while (status == B_OK && std::getline(lines, line))
        status = ParseLine(line, model);
    // On failure *model may be partly filled, so a caller has to go by the status.
    if (status == B_OK)
        status = CheckCartridges(*model);
    if (status != B_OK)
        return status;
    // Built last because an mdl line may have changed the model's name. A file called bjc600
    // without such a line gives "MFG:Canon;MDL:bjc600;".
    model->deviceId = "MFG:" + model->manufacturer + ";MDL:" + model->model + ";";
    return B_OK;
}

// Opens only a regular file, and without blocking on a FIFO left in the directory.
status_t read_small_file(const std::string& path, std::string* text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? B_ENTRY_NOT_FOUND : B_ERROR;
    struct stat st;
    status_t status = B_OK;
    // Checked on the open descriptor, so the answer is about the very file that is read below,
    // even if the path is replaced meanwhile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > kMaxFileSize)
        status = B_BAD_DATA;
    char buffer[4096];
    ssize_t count;
    // A count of 0 is the end of the file. The size is checked again for each block, since the
    // file may grow after fstat. Errors end the loop through status instead of returning, so the
    // descriptor is closed on every path. The text is appended, so the caller passes an empty
    // string.
    while (status == B_OK && (count = read(fd, buffer, sizeof(buffer))) != 0) {
        if (count < 0 || text->size() + size_t(count) > kMaxFileSize)
            status = count < 0 ? B_ERROR : B_BAD_DATA;
        else
            text->append(buffer, size_t(count));
    }
    close(fd);
    return status;
}

// The model files of the directory by name, leaving out those whose name starts with a dot.
status_t list_model_files(const char* directory, std::vector<std::string>* names)
{
    status_t status = list_model_directory(directory, names);
    std::erase_if(*names, [](const std::string& name) { return name.front() == '.'; });
    // Sorting makes the order of the models independent of the order in which the directory lists
    // them.
    std::sort(names->begin(), names->end());
    return status;
}

} // namespace

bool PrinterModel::HasResolution(const std::string& name) const
{
    return std::find(resolutions.begin(), resolutions.end(), name) != resolutions.end();
}

const Cartridge* PrinterModel::FindCartridge(const std::string& name) const
{
    // The model's own list is asked first: a cartridge the catalog knows but this model does not
    // take gives nullptr too.
    if (std::find(cartridges.begin(), cartridges.end(), name) == cartridges.end())
        return nullptr;
    return find_cartridge(name);
}

std::string PrinterModel::CartridgeNames() const
{
    std::string names;
    for (const std::string& name : cartridges)
        names += names.empty() ? name + " (the default)" : ", " + name;
    return names;
}

const char* model_inks_name(ModelInks inks)
{
    switch (inks) {
    case ModelInks::kFourColour:
        return "cmyk";
    case ModelInks::kThreeColour:
        return "cmy";
    case ModelInks::kBlackOnly:
        break;
    }
    return "";
}

ModelInks find_model_inks(const std::string& name)
{
    // Compares with the names model_inks_name gives, so both directions stay in step. Black only
    // is not tried; it is what an empty or unknown name falls through to.
    for (ModelInks inks : {ModelInks::kFourColour, ModelInks::kThreeColour}) {
        if (name == model_inks_name(inks))
            return inks;
    }
    return ModelInks::kBlackOnly;
}

status_t load_printer_model(const char* directory, const std::string& name, PrinterModel* model,
                            std::string* problem)
{
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        if (problem != nullptr)
            *problem = "\"" + name + "\" is not the name of a model file";
        return B_BAD_VALUE;
    }
    std::string text;
    status_t status = read_small_file(std::string(directory) + "/" + name, &text);
    if (status != B_OK) {
        if (problem != nullptr)
            *problem = name + (status == B_ENTRY_NOT_FOUND ? ": no such model file"
                                                           : ": not a readable model file");
        return status;
    }
    return ModelFileReader(name, problem).Parse(text, model);
}

status_t load_printer_models(const char* directory, std::vector<PrinterModel>* models,
                             std::string* problem)
{
    models->clear();
    std::vector<std::string> names;
    status_t status = list_model_files(directory, &names);
    if (status != B_OK && problem != nullptr)
        *problem = std::string(directory) + ": cannot read the model directory";
    // All or nothing: the first file that fails ends the loop, and the models already read are
    // dropped below. If the listing failed, the loop does not start.
    for (size_t i = 0; status == B_OK && i < names.size(); i++) {
        PrinterModel model;
        status = load_printer_model(directory, names[i], &model, problem);
        if (status == B_OK)
            models->push_back(std::move(model));
    }
    if (status != B_OK)
        models->clear();
    return status;
}
