#pragma once

#include <SupportDefs.h>

#include "host/printers/PrinterDirectory.h"

class BMessage;
class DriverAddOn;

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
    // are the driver's defaults, got by running its setup answered with OK. Damaged
    // settings, or a setup that was cancelled, are an error that has been reported.
    static status_t JobSettingsFor(const DriverAddOn& driver, PrinterDirectory& printer,
                                   BMessage* settings);

private:
    static status_t StoredOrDefault(const DriverAddOn& driver, PrinterDirectory& printer,
                                    PrinterDirectory::Settings which, BMessage* settings);
};
