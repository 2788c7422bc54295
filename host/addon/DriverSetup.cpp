/*
 * Runs the driver's setup hooks and returns the settings they produce, with the window left to the
 * user or answered from a second thread. Page and job setup share one helper and differ in window
 * title and hook. A job's settings are merged from the printer's stored page and job settings;
 * where one was never stored, its setup runs on an empty message with OK pressed, and nothing here
 * stores the outcome. Page settings are settled before job settings, and the first failure ends
 * the work.
 */
#include "DriverSetup.h"

#include <memory>

#include <Message.h>

#include "DriverAddOn.h"
#include "WindowAnswerer.h"
#include "host/printers/PrinterDirectory.h"
#include "host/spool/JobSettings.h"
#include "host/terminal/HostMessages.h"

namespace
{

// The hook comes as a pointer to a const method of DriverAddOn. When it returns no message, the
// result keeps what it held and the caller gets B_CANCELED.
status_t run_setup(const char* title, BMessage* (DriverAddOn::*hook)(BNode*, BMessage*) const,
                   const DriverAddOn& driver, PrinterDirectory& printer, const BMessage& settings,
                   DriverSetup::Answer answer, BMessage* result)
{
    BMessage copy(settings);
    BMessage* edited;
    {
        // The answerer must be waiting before the hook is called, because the window is answered
        // while the call is still running. Leaving the block stops and joins its thread, even if
        // no window ever appeared. For Ask the pointer stays null and no thread starts.
        std::unique_ptr<WindowAnswerer> answerer;
        if (answer != DriverSetup::Answer::Ask) {
            answerer = std::make_unique<WindowAnswerer>(
                title,
                WindowAnswerer::PressButton(answer == DriverSetup::Answer::Ok ? "OK" : "Cancel"));
        }
        edited = (driver.*hook)(printer.Node(), &copy);
    }
    if (edited == nullptr)
        return B_CANCELED;
    *result = *edited;
    // The hook's message is owned here: its contents are copied out first, then it is freed.
    delete edited;
    return B_OK;
}

} // namespace

status_t DriverSetup::ConfigPage(const DriverAddOn& driver, PrinterDirectory& printer,
                                 const BMessage& settings, Answer answer, BMessage* result)
{
    return run_setup("Page Setup", &DriverAddOn::ConfigPage, driver, printer, settings, answer,
                     result);
}

status_t DriverSetup::ConfigJob(const DriverAddOn& driver, PrinterDirectory& printer,
                                const BMessage& settings, Answer answer, BMessage* result)
{
    return run_setup("Job Setup", &DriverAddOn::ConfigJob, driver, printer, settings, answer,
                     result);
}

status_t DriverSetup::JobSettingsFor(const DriverAddOn& driver, PrinterDirectory& printer,
                                     BMessage* settings)
{
    BMessage page;
    BMessage job;
    if (status_t status = StoredOrDefault(driver, printer, PrinterDirectory::Settings::Page, &page);
        status != B_OK)
        return status;
    if (status_t status = StoredOrDefault(driver, printer, PrinterDirectory::Settings::Job, &job);
        status != B_OK)
        return status;
    *settings = JobSettings::Merge(page, job);
    // The caller's message is assigned only once both halves are there, so a failure leaves it
    // unchanged.
    return B_OK;
}

status_t DriverSetup::StoredOrDefault(const DriverAddOn& driver, PrinterDirectory& printer,
                                      PrinterDirectory::Settings which, BMessage* settings)
{
    bool isPage = which == PrinterDirectory::Settings::Page;
    std::string problem;
    status_t status = printer.ReadSettings(which, settings, &problem);
    // Only settings that were never stored fall back to the defaults. Any other failure is
    // reported and returned, so a job does not silently print with settings the user did not
    // choose.
    if (status == B_ENTRY_NOT_FOUND) {
        status = isPage ? ConfigPage(driver, printer, BMessage(), Answer::Ok, settings)
                        : ConfigJob(driver, printer, BMessage(), Answer::Ok, settings);
        // Even with OK pressed the hook may return no message. That is reported here, as the setup
        // helper only returns the status.
        if (status == B_CANCELED)
            report_error("the %s setup of \"%s\" was cancelled", isPage ? "page" : "job",
                         printer.Name().c_str());
    } else if (status == B_BAD_DATA || status == B_IS_A_DIRECTORY) {
        report_error("the %s settings of \"%s\" are damaged: %s: %s; remove the file, or "
                     "store new ones with \"stipple %s-setup %s\"",
                     isPage ? "page" : "job", printer.Name().c_str(),
                     printer.SettingsPath(which).c_str(), problem.c_str(), isPage ? "page" : "job",
                     printer.Name().c_str());
    } else if (status != B_OK) {
        // The settings may be sound: the file is to be kept, not replaced.
        report_error(
            "the %s settings of \"%s\" cannot be read: %s: %s; %s", isPage ? "page" : "job",
            printer.Name().c_str(), printer.SettingsPath(which).c_str(), problem.c_str(),
            status == B_PERMISSION_DENIED ? "give the user who prints read access to the file"
                                          : "check the file and the disk it lies on");
    }
    return status;
}
