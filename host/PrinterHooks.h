#pragma once

#include <string>

#include <SupportDefs.h>

class BMessage;
class DriverAddOn;
class PrinterDirectory;

// The steps that the commands working on an existing printer share.
class PrinterHooks
{
public:
    enum class Answer {
        Ask, // the window is the user's
        Ok,
        Cancel,
    };

    // Checks the name and opens the printer; an error has been reported when the result is
    // not 0, which is then the command's exit code.
    static int OpenPrinter(const std::string& name, PrinterDirectory* printer);
    static bool Headless();

    // Run the driver's page or job setup on a copy of settings; B_CANCELED when the window
    // was cancelled or closed.
    static status_t ConfigPage(const DriverAddOn& driver, PrinterDirectory& printer,
                               const BMessage& settings, Answer answer, BMessage* result);
    static status_t ConfigJob(const DriverAddOn& driver, PrinterDirectory& printer,
                              const BMessage& settings, Answer answer, BMessage* result);

    // The printer's stored page and job settings in one message. Settings never stored
    // are the driver's defaults, got by running its setup answered with OK.
    static status_t JobSettingsFor(const DriverAddOn& driver, PrinterDirectory& printer,
                                   BMessage* settings);
};
