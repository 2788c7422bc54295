/*
 * Finds a printer's class by following its model attribute to a model file and looking up the
 * class named on that file's first line in the exported table. Each step that fails ends the
 * search with kNoPrinterClass.
 */
#include "PrinterClass.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <Path.h>
#include <PathComponent.h>
#include <PrintAddOnDefs.h>

#include "catalog/ModelFiles.h"
#include "printer/PrinterAttribute.h"

// The row with the null name must stay last, as class_id_for_name stops only there or at a match.
extern "C" const supported_printer_class g_supported_printer_classes[] = {
    {kBJ130eClass, B_BJ130E_PRINTER_CLASS},
    {kBJCClass, B_BJC_PRINTER_CLASS},
    {-1, nullptr},
};

namespace
{

constexpr size_t kLineLength = 512;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Opens only a regular file, and without blocking: a FIFO left in the model directory must
// not stall the print server.
std::unique_ptr<FILE, FileCloser> open_model_file(const char* path)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Checked on the open descriptor, so the file tested is the file read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "r");
    // On success the FILE owns the descriptor; only on failure must it be closed here.
    if (file == nullptr)
        close(fd);
    return std::unique_ptr<FILE, FileCloser>(file);
}

bool read_first_line(const std::string& model_name, char (&line)[kLineLength])
{
    BPath path;
    if (find_model_directory(&path) != B_OK || path.Append(model_name.c_str(), false) != B_OK)
        return false;
    auto file = open_model_file(path.Path());
    // Takes at most 511 characters of the line; an empty file counts as a failure.
    return file != nullptr && std::fgets(line, sizeof(line), file.get()) != nullptr;
}

int32 class_id_for_name(const char* class_name)
{
    for (const supported_printer_class* row = g_supported_printer_classes;
         row->class_name != nullptr; row++) {
        if (std::strcmp(row->class_name, class_name) == 0)
            return row->class_id;
    }
    return kNoPrinterClass;
}

} // namespace

int32 get_printer_class(const BNode* printer_node)
{
    std::string model_name = read_printer_attribute(printer_node, B_PRINTER_MODEL_ATTR);
    // The name becomes part of a path, so it is checked before any file is opened.
    if (!is_single_path_component(model_name.c_str()))
        return kNoPrinterClass;

    char line[kLineLength];
    if (!read_first_line(model_name, line))
        return kNoPrinterClass;

    const std::string class_name = printer_class_of_line(line);
    if (class_name.empty())
        return kNoPrinterClass;
    return class_id_for_name(class_name.c_str());
}
