/*
 * Loads the driver add-on and looks up its four hooks once, in the constructor; the public calls
 * then just forward their arguments. fStatus and fErrorText keep the first step that failed.
 * InitCheck has to give B_OK before a hook is called, because the hook pointers stay null until
 * all four have been found.
 */
#include "DriverAddOn.h"

#include <FindDirectory.h>
#include <Path.h>

DriverAddOn::DriverAddOn()
{
    BPath path;
    fStatus = find_directory(B_SYSTEM_ADDONS_DIRECTORY, &path);
    if (fStatus == B_OK)
        fStatus = path.Append("Print/" STIPPLE_DRIVER_ADDON);
    if (fStatus != B_OK) {
        fErrorText = "cannot find the system add-ons directory";
        return;
    }
    fImage = load_add_on(path.Path());
    // A negative image id is itself the error code, so it becomes the status.
    if (fImage < 0) {
        fStatus = fImage;
        fErrorText = std::string("cannot load the driver add-on ") + path.Path();
        return;
    }
    void* takeJob = nullptr;
    void* configPage = nullptr;
    void* configJob = nullptr;
    void* addPrinter = nullptr;
    // The chain stops at the first hook that is missing, so the error text names that one.
    if ((fStatus = Resolve("take_job", &takeJob)) != B_OK ||
        (fStatus = Resolve("config_page", &configPage)) != B_OK ||
        (fStatus = Resolve("config_job", &configJob)) != B_OK ||
        (fStatus = Resolve("add_printer", &addPrinter)) != B_OK)
        return;
    fTakeJob = reinterpret_cast<TakeJobHook>(takeJob);
    fConfigPage = reinterpret_cast<ConfigHook>(configPage);
    fConfigJob = reinterpret_cast<ConfigHook>(configJob);
    fAddPrinter = reinterpret_cast<AddPrinterHook>(addPrinter);
}

DriverAddOn::~DriverAddOn()
{
    // Also runs when the image loaded but a hook was missing. No code of the add-on may be called
    // after this.
    if (fImage >= 0)
        unload_add_on(fImage);
}

status_t DriverAddOn::Resolve(const char* name, void** hook)
{
    status_t status = get_image_symbol(fImage, name, B_SYMBOL_TYPE_TEXT, hook);
    // A symbol found at a null address counts as missing, since it could not be called.
    if (status == B_OK && *hook == nullptr)
        status = B_MISSING_SYMBOL;
    if (status != B_OK)
        fErrorText = std::string("the driver add-on has no hook ") + name;
    return status;
}

BMessage* DriverAddOn::TakeJob(BFile* spoolFile, BNode* printerNode, BMessage* message) const
{
    return fTakeJob(spoolFile, printerNode, message);
}

BMessage* DriverAddOn::ConfigPage(BNode* printerNode, BMessage* settings) const
{
    return fConfigPage(printerNode, settings);
}

BMessage* DriverAddOn::ConfigJob(BNode* printerNode, BMessage* settings) const
{
    return fConfigJob(printerNode, settings);
}

char* DriverAddOn::AddPrinter(char* printerName) const
{
    return fAddPrinter(printerName);
}
