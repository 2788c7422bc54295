// Writes the PPD of every model of class bjc in a model directory into an output directory,
// as MODEL.ppd: the build runs it on data/bubblejet, so a new model file is a new queue type.
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <Errors.h>

#include "catalog/PrinterModel.h"
#include "cups/PpdWriter.h"

namespace
{

int fail(const std::string& message)
{
    std::fprintf(stderr, "generate_ppds: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: generate_ppds MODEL_DIRECTORY OUTPUT_DIRECTORY");
    std::vector<PrinterModel> models;
    std::string problem;
    if (load_printer_models(argv[1], &models, &problem) != B_OK)
        return fail(problem);

    std::set<std::string> pcFileNames;
    for (const PrinterModel& model : models) {
        if (model.printerClass != B_BJC_PRINTER_CLASS)
            continue;
        if (!pcFileNames.insert(pc_file_name(model)).second)
            return fail(model.name + ": its 8.3 name " + pc_file_name(model) + " is taken");
        const std::string path = std::string(argv[2]) + "/" + model.name + ".ppd";
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << ppd_for_model(model);
        if (!file.flush())
            return fail(path + ": cannot be written");
    }
    return 0;
}
