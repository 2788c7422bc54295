/*
 * Lists, removes and sets up printers, each command reaching its printer through a
 * PrinterDirectory. A failure is reported in one line and becomes exit code 1, except that a
 * nonzero result of open_printer is passed on as it is. Setup is the longest path: stored settings
 * go into the driver's setup as one message, come back as another, and are written to the
 * printer's directory only after the setup has succeeded.
 */
#include "PrinterCommands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <Automation.h>
#include <Message.h>
#include <PrintAddOnDefs.h>

#include "OpenPrinter.h"
#include "host/addon/DriverAddOn.h"
#include "host/addon/DriverSetup.h"
#include "host/addon/WindowAnswerer.h"
#include "host/printers/PrinterDirectory.h"
#include "host/terminal/HostMessages.h"

int ListPrintersCommand::Run() const
{
    std::vector<std::string> names;
    if (status_t status = PrinterDirectory::ListNames(&names); status != B_OK) {
        report_error("cannot list the printers: %s", strstatus(status));
        return 1;
    }
    struct Row {
        std::string name, model, transport, address;
    };
    // The headings are a row like the others, so the widths below count them too: with a single
    // printer called "lab" the first column is 4 wide, for "NAME".
    std::vector<Row> rows = {{"NAME", "MODEL", "TRANSPORT", "ADDRESS"}};
    for (const std::string& name : names) {
        PrinterDirectory printer(name);
        // A printer that cannot be opened is left out of the table; the rest are still listed and
        // the exit code stays 0.
        if (printer.Open() != B_OK)
            continue;
        rows.push_back({name, printer.ReadAttribute(B_PRINTER_MODEL_ATTR),
                        printer.ReadAttribute(B_PRINTER_TRANSPORT_ATTR),
                        printer.ReadAttribute(B_PRINTER_TRANSPORT_ADDRESS_ATTR)});
    }
    // The address gets no width: as the last column it needs no padding.
    size_t nameWidth = 0, modelWidth = 0, transportWidth = 0;
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        modelWidth = std::max(modelWidth, row.model.size());
        transportWidth = std::max(transportWidth, row.transport.size());
    }
    for (const Row& row : rows) {
        printf("%-*s  %-*s  %-*s  %s\n", int(nameWidth), row.name.c_str(), int(modelWidth),
               row.model.c_str(), int(transportWidth), row.transport.c_str(), row.address.c_str());
    }
    return 0;
}

int RemovePrinterCommand::Run() const
{
    PrinterDirectory printer(name);
    if (int result = open_printer(name, &printer); result != 0)
        return result;
    if (status_t status = printer.Remove(); status != B_OK) {
        report_error("cannot remove %s: %s", printer.Path().c_str(), strstatus(status));
        return 1;
    }
    return 0;
}

int SetupCommand::Run() const
{
    PrinterDirectory directory(printer);
    if (int result = open_printer(printer, &directory); result != 0)
        return result;
    DriverAddOn driver;
    if (driver.InitCheck() != B_OK) {
        report_error("%s", driver.ErrorText().c_str());
        return 1;
    }
    // Set before either setup can run, whatever --answer says.
    Automation::SetAnswerAlerts(true);
    PrinterDirectory::Settings which =
        kind == Kind::Page ? PrinterDirectory::Settings::Page : PrinterDirectory::Settings::Job;
    const char* what = kind == Kind::Page ? "page setup" : "job setup";
    // Damaged settings are left out: the setup stores every key of its own anew.
    BMessage stored;
    std::string ignored;
    if (directory.ReadSettings(which, &stored, &ignored) != B_OK)
        stored.MakeEmpty();

    // On the headless display nobody else can answer the window: OK, unless told otherwise.
    DriverSetup::Answer answer = DriverSetup::Answer::Ask;
    // The local answer hides the field of the same name, hence this->. A given --answer wins over
    // the headless default, so cancel still cancels there; with no --answer on a real display the
    // value stays Ask.
    if (this->answer == Answer::Ok ||
        (this->answer == Answer::None && WindowAnswerer::DisplayIsHeadless()))
        answer = DriverSetup::Answer::Ok;
    else if (this->answer == Answer::Cancel)
        answer = DriverSetup::Answer::Cancel;
    // Kept apart from stored, so that what the setup gives reaches the directory through
    // WriteSettings alone.
    BMessage result;
    status_t status = kind == Kind::Page
                          ? DriverSetup::ConfigPage(driver, directory, stored, answer, &result)
                          : DriverSetup::ConfigJob(driver, directory, stored, answer, &result);
    if (status == B_CANCELED) {
        report_error("%s of \"%s\" was cancelled; its settings are unchanged", what,
                     printer.c_str());
        return 1;
    }
    // A failed setup skips the write and shares the message below with a failed write.
    if (status == B_OK)
        status = directory.WriteSettings(which, result);
    if (status != B_OK) {
        report_error("cannot store the %s of \"%s\": %s", what, printer.c_str(), strstatus(status));
        return 1;
    }
    return 0;
}
