#include "Driver.h"

#include <new>

#include <Message.h>
#include <Path.h>
#include <PrintAddOnDefs.h>

#include "PrinterClass.h"
#include "catalog/ModelFiles.h"
#include "catalog/PrinterModel.h"
#include "models/BJ130e.h"
#include "models/BJC.h"
#include "printer/PrinterAttribute.h"

namespace
{

// The media of the printer's model, by its codes; the class's when its model file cannot be
// read whole.
std::vector<MediaType> model_media(const BNode* printer_node)
{
    BPath directory;
    PrinterModel model;
    if (find_model_directory(&directory) != B_OK ||
        load_printer_model(directory.Path(),
                           read_printer_attribute(printer_node, B_PRINTER_MODEL_ATTR),
                           &model) != B_OK)
        return bjc_class_media();
    return model.media;
}

} // namespace

std::unique_ptr<Printer> instanciate_driver(const BNode* printer_node)
{
    switch (get_printer_class(printer_node)) {
    case kBJ130eClass:
        return std::make_unique<BJ130e>();
    case kBJCClass:
        return std::make_unique<BJC>(model_media(printer_node));
    default:
        return std::make_unique<Printer>();
    }
}

namespace
{

enum class SetupKind { kPage, kJob };

// The copy is made before the printer object exists, so a setup that goes wrong half way
// never reaches the caller's message.
BMessage* run_setup(BNode* printer_node, const BMessage* settings, SetupKind kind)
{
    // Null settings are allowed and start from an empty message.
    auto copy =
        settings != nullptr ? std::make_unique<BMessage>(*settings) : std::make_unique<BMessage>();
    std::unique_ptr<Printer> printer = instanciate_driver(printer_node);
    status_t status =
        kind == SetupKind::kPage ? printer->PageSetup(copy.get()) : printer->JobSetup(copy.get());
    // On failure the half-edited copy is freed here with its unique_ptr.
    if (status != B_OK)
        return nullptr;
    // Set after the setup has run, so it replaces any code the copy brought along; the caller then
    // owns the message.
    copy->what = B_PRINT_REPLY_OK;
    return copy.release();
}

} // namespace

// No exception may leave a hook: running out of memory ends the call the way any other
// failure of it does.
extern "C" BMessage* take_job(BFile* spool_file, BNode* printer_node, BMessage* message)
{
    try {
        std::unique_ptr<Printer> printer = instanciate_driver(printer_node);
        status_t status = printer->PrintJob(spool_file, printer_node, message);
        auto reply =
            std::make_unique<BMessage>(status == B_OK ? B_PRINT_REPLY_OK : B_PRINT_REPLY_FAILED);
        // Tears the printer down while the reply is still owned here, before the pointer is handed
        // over.
        printer.reset();
        return reply.release();
    } catch (...) {
        return new (std::nothrow) BMessage(B_PRINT_REPLY_FAILED);
    }
}

extern "C" BMessage* config_page(BNode* printer_node, BMessage* settings)
{
    try {
        return run_setup(printer_node, settings, SetupKind::kPage);
    } catch (...) {
        return nullptr;
    }
}

extern "C" BMessage* config_job(BNode* printer_node, BMessage* settings)
{
    try {
        return run_setup(printer_node, settings, SetupKind::kJob);
    } catch (...) {
        return nullptr;
    }
}

extern "C" char* add_printer(char* printer_name)
{
    if (printer_name == nullptr)
        return nullptr;
    try {
        Printer printer;
        // Success returns the caller's own pointer, so there is no new string to free.
        return printer.PrinterSetup(printer_name) == B_OK ? printer_name : nullptr;
    } catch (...) {
        return nullptr;
    }
}
