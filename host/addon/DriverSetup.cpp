#include "DriverSetup.h"

#include <memory>

#include <Message.h>

#include "DriverAddOn.h"
#include "WindowAnswerer.h"
#include "host/printers/PrinterDirectory.h"
#include "host/spool/JobSettings.h"

namespace
{

status_t run_setup(const char* title, BMessage* (DriverAddOn::*hook)(BNode*, BMessage*) const,
                   const DriverAddOn& driver, PrinterDirectory& printer, const BMessage& settings,
                   DriverSetup::Answer answer, BMessage* result)
{
    BMessage copy(settings);
    BMessage* edited;
    {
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
