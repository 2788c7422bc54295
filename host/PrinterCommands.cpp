/*
 * Carries out the commands that list the printers, remove one, or edit the page or job settings of
 * one. Each Run returns the exit code, and a result other than 0 comes after the failure has been
 * reported. Removal and setup both start with PrinterHooks::OpenPrinter, which reports its own
 * errors. Setup then loads the driver, lets its window edit the stored settings and writes them
 * back only if it was not cancelled.
 */
#include "PrinterCommands.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <Automation.h>
#include <Message.h>

#include "DriverAddOn.h"
#include "HostMessages.h"
#include "PrinterDirectory.h"
#include "PrinterHooks.h"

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
    // The heading is an ordinary first row, so it counts towards the column widths and is padded
    // like the rest.
    std::vector<Row> rows = {{"NAME", "MODEL", "TRANSPORT", "ADDRESS"}};
    for (const std::string& name : names) {
        PrinterDirectory printer(name);
        // A printer that cannot be opened is left out, and the others are still listed.
        if (printer.Open() != B_OK)
            continue;
        rows.push_back({name, printer.ReadAttribute("printer_model"),
                        printer.ReadAttribute("transport"),
                        printer.ReadAttribute("transport_address")});
    }
    size_t nameWidth = 0, modelWidth = 0, transportWidth = 0;
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        modelWidth = std::max(modelWidth, row.model.size());
        transportWidth = std::max(transportWidth, row.transport.size());
    }
    for (const Row& row : rows) {
        // "%-*s" takes its width as an int argument and pads on the right: with "office" as the
        // longest name, "NAME" gets two spaces more. The last column needs no padding.
        printf("%-*s  %-*s  %-*s  %s\n", int(nameWidth), row.name.c_str(), int(modelWidth),
               row.model.c_str(), int(transportWidth), row.transport.c_str(), row.address.c_str());
    }
    return 0;
}

int RemovePrinterCommand::Run() const
{
    PrinterDirectory printer(name);
    if (int result = PrinterHooks::OpenPrinter(name, &printer); result != 0)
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
    if (int result = PrinterHooks::OpenPrinter(printer, &directory); result != 0)
        return result;
    DriverAddOn driver;
    if (driver.InitCheck() != B_OK) {
        report_error("%s", driver.ErrorText().c_str());
        return 1;
    }
    Automation::SetAnswerAlerts(true);
    PrinterDirectory::Settings which =
        kind == Kind::Page ? PrinterDirectory::Settings::Page : PrinterDirectory::Settings::Job;
    const char* what = kind == Kind::Page ? "page setup" : "job setup";
    BMessage stored;
    // Settings that cannot be read become an empty message, so the setup can still run and store
    // new ones.
    if (directory.ReadSettings(which, &stored) != B_OK)
        stored.MakeEmpty();

    // On the headless display nobody else can answer the window: OK, unless told otherwise.
    PrinterHooks::Answer answer = PrinterHooks::Answer::Ask;
    // The local answer hides the member of that name, hence this->. An explicit Cancel holds on a
    // headless display too, because only Answer::None falls back to OK there.
    if (this->answer == Answer::Ok || (this->answer == Answer::None && PrinterHooks::Headless()))
        answer = PrinterHooks::Answer::Ok;
    else if (this->answer == Answer::Cancel)
        answer = PrinterHooks::Answer::Cancel;
    BMessage result;
    status_t status = kind == Kind::Page
                          ? PrinterHooks::ConfigPage(driver, directory, stored, answer, &result)
                          : PrinterHooks::ConfigJob(driver, directory, stored, answer, &result);
    // Handled before the write, so a cancelled setup leaves the stored settings as they were.
    if (status == B_CANCELED) {
        report_error("%s of \"%s\" was cancelled; its settings are unchanged", what,
                     printer.c_str());
        return 1;
    }
    // Writes only after a successful setup; the test that follows sees the status of whichever
    // step came last.
    if (status == B_OK)
        status = directory.WriteSettings(which, result);
    if (status != B_OK) {
        report_error("cannot store the %s of \"%s\": %s", what, printer.c_str(), strstatus(status));
        return 1;
    }
    return 0;
}
