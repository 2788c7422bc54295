/*
 * Runs the operations of a printer: printing a spooled job and opening the setup windows. PrintJob
 * loads the transport add-on named by the printer's attribute, opens its stream, reads the spool
 * file's header and settings, calls PrintPage for each page of each copy, and closes the transport
 * whether or not printing worked. transport_image is the state that open and close share: 0 means
 * that no add-on is loaded. PrintPage is virtual, so a subclass can print within the same
 * sequence.
 */
#include "Printer.h"

#include <cstdio>
#include <memory>
#include <string>

#include <Alert.h>
#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <Message.h>
#include <Node.h>
#include <Path.h>
#include <PathComponent.h>
#include <PrintAddOnDefs.h>
#include <Rect.h>
#include <SpoolFormat.h>

#include "DefaultSettings.h"
#include "PrinterAttribute.h"
#include "windows/ErrorAlert.h"
#include "windows/JobSetupWindow.h"
#include "windows/PageSetupWindow.h"
#include "windows/PrinterSetupWindow.h"

namespace
{

// A negative count is a damaged job, not a very long one.
status_t read_copies(const BMessage& job_settings, int32* copies)
{
    *copies = job_settings.HasInt32("copies", 0) ? job_settings.FindInt32("copies", 0) : 1;
    // A job without the field gets one copy; zero is accepted and prints no page.
    return *copies >= 0 ? B_OK : B_BAD_DATA;
}

// Copies are collated: every pass runs pages 1 to page_count and then rewinds to the first
// page record. The first page that fails ends the job with its status.
status_t print_copies(Printer& printer, BFile* spool_file, BMessage* job_settings, int32 page_count,
                      int32 copies)
{
    for (int32 copy = 0; copy < copies; copy++) {
        for (int32 page = 1; page <= page_count; page++) {
            status_t status = printer.PrintPage(spool_file, job_settings, page, page_count);
            if (status != B_OK)
                return status;
        }
        // This runs after the last copy too, so a failure here fails a job whose pages all went
        // through. Two copies of three pages print as 1, 2, 3, 1, 2, 3.
        if (BSpoolReader(spool_file).ReadSettings(job_settings) != B_OK)
            return B_ERROR;
    }
    return B_OK;
}

// The checks run from left to right and stop at the first failure, so page_count is not used
// before the header has been read, and no page prints from a job that fails one of them.
status_t print_spool_file(Printer& printer, BFile* spool_file)
{
    if (spool_file == nullptr)
        return B_ERROR;
    BSpoolReader reader(spool_file);
    spool_header header;
    BMessage job_settings;
    int32 copies = 0;
    if (reader.ReadHeader(&header) != B_OK || reader.ReadSettings(&job_settings) != B_OK ||
        reader.CheckRoomForPages(header.page_count) != B_OK ||
        read_copies(job_settings, &copies) != B_OK)
        return B_ERROR;
    return print_copies(printer, spool_file, &job_settings, header.page_count, copies);
}

image_id load_transport(directory_which which, const std::string& name)
{
    BPath path;
    if (find_directory(which, &path, false, nullptr) != B_OK)
        return B_ENTRY_NOT_FOUND;
    if (path.Append("Print/transport", false) != B_OK || path.Append(name.c_str(), false) != B_OK)
        return B_ENTRY_NOT_FOUND;
    return load_add_on(path.Path());
}

// The user's copy of an add-on wins over the system's.
image_id load_transport(const std::string& name)
{
    // The name comes from an attribute and ends a path, so it must not bring directories of its
    // own, as "a/b" would.
    if (!is_single_path_component(name.c_str()))
        return B_ENTRY_NOT_FOUND;
    // A negative id is an error, so a user add-on that is there but does not load also falls back
    // to the system's.
    image_id image = load_transport(B_USER_ADDONS_DIRECTORY, name);
    if (image < 0)
        image = load_transport(B_SYSTEM_ADDONS_DIRECTORY, name);
    return image;
}

void* find_text_symbol(image_id image, const char* name)
{
    void* address = nullptr;
    if (get_image_symbol(image, name, B_SYMBOL_TYPE_TEXT, &address) != B_OK)
        return nullptr;
    return address;
}

// The spool directory's absolute path, as the directory itself knows it, not normalised.
status_t get_spool_directory_path(const BNode* printer_node, BPath* path)
{
    node_ref ref;
    if (printer_node == nullptr || printer_node->GetNodeRef(&ref) != B_OK)
        return B_ENTRY_NOT_FOUND;
    BDirectory directory;
    if (directory.SetTo(&ref) != B_OK)
        return B_ENTRY_NOT_FOUND;
    return path->SetTo(&directory, nullptr, false);
}

// The message lives only for the call: the add-on must not keep it.
BDataIO* init_transport(Printer::InitTransportFunction init, const char* printer_file)
{
    auto message = std::make_unique<BMessage>(B_TRANSPORT_INIT);
    message->AddString(B_TRANSPORT_PRINTER_FILE, printer_file);
    return init(message.get());
}

} // namespace

Printer::Printer() = default;

Printer::~Printer() = default;

status_t Printer::PrintJob(BFile* spool_file, BNode* printer_node, BMessage*)
{
    // A failed open has already released the add-on, so there is nothing to close.
    if (OpenTransport(printer_node) != B_OK)
        return B_ERROR;
    status_t status = print_spool_file(*this, spool_file);
    // The transport's last bytes go out as it closes: a job is whole only once they have.
    status_t closed = CloseTransport();
    // An error from printing wins over one from closing, and a closing error alone becomes
    // B_ERROR.
    return status != B_OK ? status : (closed == B_OK ? B_OK : B_ERROR);
}

status_t Printer::PrintPage(BFile*, BMessage*, int32 page, int32 page_count)
{
    char text[64];
    // At most 21 + 11 + 1 + 11 + 3 characters and the NUL, 48 bytes, so two int32 values fit.
    std::snprintf(text, sizeof(text), "Faking print of page %ld/%ld...", long(page),
                  long(page_count));
    BAlert* alert = new BAlert("Printer::PrintPage()", text, "Hmm?", nullptr, nullptr,
                               B_WIDTH_AS_USUAL, B_INFO_ALERT);
    alert->Go();
    return B_OK;
}

status_t Printer::PrinterSetup(char* printer_name)
{
    return (new PrinterSetupWindow(printer_name))->Go();
}

status_t Printer::PageSetup(BMessage* settings)
{
    set_default_page_settings(settings);
    return (new PageSetupWindow(settings))->Go();
}

status_t Printer::JobSetup(BMessage* settings)
{
    set_default_job_settings(settings);
    return (new JobSetupWindow(settings))->Go();
}

status_t Printer::OpenTransport(BNode* printer_node)
{
    transport_image =
        load_transport(read_printer_attribute(printer_node, B_PRINTER_TRANSPORT_ATTR));
    if (transport_image < 0) {
        // CloseTransport takes 0 for no add-on; the negative error code left here would look like
        // a loaded one.
        transport_image = 0;
        show_error_alert("Couldn't find transport add-on.");
        return B_ERROR;
    }

    init_transport_fn = reinterpret_cast<InitTransportFunction>(
        find_text_symbol(transport_image, "init_transport"));
    exit_transport_fn = reinterpret_cast<ExitTransportFunction>(
        find_text_symbol(transport_image, "exit_transport"));
    if (init_transport_fn == nullptr || exit_transport_fn == nullptr) {
        UnloadFailedTransport();
        show_error_alert("Couldn't resolve transport symbols.");
        return B_ERROR;
    }

    BPath spool_directory;
    // If the path cannot be had, transport_stream stays null, so the test below covers that
    // failure as well as a refused init.
    if (get_spool_directory_path(printer_node, &spool_directory) == B_OK)
        transport_stream = init_transport(init_transport_fn, spool_directory.Path());
    if (transport_stream == nullptr) {
        UnloadFailedTransport();
        show_error_alert("Couldn't open transport.");
        return B_ERROR;
    }
    return B_OK;
}

status_t Printer::CloseTransport()
{
    if (transport_image == 0)
        return B_ERROR;
    // The exit function is code inside the add-on, so it must run before the unload; its status is
    // kept for the caller.
    status_t status = exit_transport_fn != nullptr ? exit_transport_fn() : B_OK;
    unload_add_on(transport_image);
    transport_image = 0;
    // The stream belongs to the add-on and must not be used once that is unloaded.
    transport_stream = nullptr;
    return status;
}

// An add-on that loaded but cannot serve is released at once, so a failed open leaves the
// transport closed.
void Printer::UnloadFailedTransport()
{
    unload_add_on(transport_image);
    transport_image = 0;
    init_transport_fn = nullptr;
    exit_transport_fn = nullptr;
}
