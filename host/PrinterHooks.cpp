/*
 * Opens a printer for a command and runs the driver's setup hooks on it. ConfigPage and ConfigJob
 * differ only in the window title and the hook they pass to run_setup, which can have a
 * WindowAnswerer press a button in place of the user. JobSettingsFor uses both to make up for
 * settings it cannot read, then merges page and job into one message.
 */
#include "PrinterHooks.h"

#include <memory>

#include <Message.h>

#include "DriverAddOn.h"
#include "HostMessages.h"
#include "JobSettings.h"
#include "PrinterDirectory.h"
#include "WindowAnswerer.h"

namespace
{

// The hook is a pointer to a member function, so one body serves both setups. The driver works on
// a copy, because settings is const, and *result is written only on success.
status_t run_setup(const char* title, BMessage* (DriverAddOn::*hook)(BNode*, BMessage*) const,
                   const DriverAddOn& driver, PrinterDirectory& printer, const BMessage& settings,
                   PrinterHooks::Answer answer, BMessage* result)
{
    BMessage copy(settings);
    BMessage* edited;
    {
        // The answerer has to exist before the hook is called, as the hook returns only once the
        // setup is over. The block ends its life right after that; with Answer::Ask none is made.
        std::unique_ptr<WindowAnswerer> answerer;
        if (answer != PrinterHooks::Answer::Ask) {
            answerer = std::make_unique<WindowAnswerer>(
                title,
                WindowAnswerer::PressButton(answer == PrinterHooks::Answer::Ok ? "OK" : "Cancel"));
        }
        edited = (driver.*hook)(printer.Node(), &copy);
    }
    // A null message is how the driver says that the setup was cancelled.
    if (edited == nullptr)
        return B_CANCELED;
    *result = *edited;
    // The message that the hook returned is owned here, so it is deleted once its contents are
    // copied out.
    delete edited;
    return B_OK;
}

} // namespace

int PrinterHooks::OpenPrinter(const std::string& name, PrinterDirectory* printer)
{
    std::string reason;
    if (!PrinterDirectory::IsValidName(name, &reason)) {
        report_error("%s", reason.c_str());
        return 1;
    }
    status_t status = printer->Open();
    // Something of that name that is not a directory counts as no printer at all.
    if (status == B_ENTRY_NOT_FOUND || status == B_NOT_A_DIRECTORY) {
        report_error("there is no printer called \"%s\"", name.c_str());
        return 1;
    }
    if (status != B_OK) {
        report_error("cannot open the printer \"%s\": %s", name.c_str(), strstatus(status));
        return 1;
    }
    return 0;
}

bool PrinterHooks::Headless()
{
    return WindowAnswerer::DisplayIsHeadless();
}

status_t PrinterHooks::ConfigPage(const DriverAddOn& driver, PrinterDirectory& printer,
                                  const BMessage& settings, Answer answer, BMessage* result)
{
    return run_setup("Page Setup", &DriverAddOn::ConfigPage, driver, printer, settings, answer,
                     result);
}

status_t PrinterHooks::ConfigJob(const DriverAddOn& driver, PrinterDirectory& printer,
                                 const BMessage& settings, Answer answer, BMessage* result)
{
    return run_setup("Job Setup", &DriverAddOn::ConfigJob, driver, printer, settings, answer,
                     result);
}

status_t PrinterHooks::JobSettingsFor(const DriverAddOn& driver, PrinterDirectory& printer,
                                      BMessage* settings)
{
    // Each half is read by itself, so a printer with only page settings runs just the job setup.
    // The defaults start from an empty message and are not written back here. On failure *settings
    // is left untouched.
    BMessage page;
    BMessage job;
    if (printer.ReadSettings(PrinterDirectory::Settings::Page, &page) != B_OK) {
        if (status_t status = ConfigPage(driver, printer, BMessage(), Answer::Ok, &page);
            status != B_OK)
            return status;
    }
    if (printer.ReadSettings(PrinterDirectory::Settings::Job, &job) != B_OK) {
        if (status_t status = ConfigJob(driver, printer, BMessage(), Answer::Ok, &job);
            status != B_OK)
            return status;
    }
    *settings = JobSettings::Merge(page, job);
    return B_OK;
}
