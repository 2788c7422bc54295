#pragma once

#include <SupportDefs.h>

class BMessage;
class DriverAddOn;
class PrinterDirectory;

// Runs the driver's page and job setup for a printer, answering the windows when asked to.
class DriverSetup
{
public:
    enum class Answer {
        Ask, // the window is the user's
        Ok,
        Cancel,
    };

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
