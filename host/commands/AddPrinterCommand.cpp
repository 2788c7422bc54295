/*
 * Makes a printer in two stages: first its spool directory with the transport attributes, then the
 * driver's own setup, which has to leave a model behind. The setup window is answered from a
 * second thread when a model was given or the display is headless, and by the user otherwise. Any
 * failure after the directory was created removes it again, so the steps inside just report and
 * return 1.
 */
#include "AddPrinterCommand.h"

#include <algorithm>
#include <strings.h>

#include <Automation.h>
#include <PrintAddOnDefs.h>

#include "host/addon/DriverAddOn.h"
#include "host/addon/WindowAnswerer.h"
#include "host/printers/PrinterConnection.h"
#include "host/printers/PrinterDirectory.h"
#include "host/terminal/HostMessages.h"

namespace
{

// The models sorted, as a reader looks for one; the window shows them in directory order.
std::string join(std::vector<std::string> items)
{
    // The list is taken by value, so sorting leaves the caller's order alone: "B", "A" becomes "A,
    // B".
    std::sort(items.begin(), items.end());
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text.empty() ? "(none)" : text;
}

// What the answerer found in the printer setup window: the models, and the row of the model
// asked for, which may be spelt in another case.
struct SetupAnswer {
    std::vector<std::string> models;
    // Stays empty when no row matches, which later decides both the button pressed and the error
    // reported.
    std::string row;
};

} // namespace

int AddPrinterCommand::Run() const
{
    std::string reason;
    if (!PrinterDirectory::IsValidName(name, &reason)) {
        report_error("%s", reason.c_str());
        return 1;
    }
    PrinterDirectory printer(name);
    status_t status = printer.Create();
    // Returning here, before the removal below, keeps a printer that already exists from being
    // deleted by a failed attempt to add it again.
    if (status == B_FILE_EXISTS) {
        report_error("a printer called \"%s\" exists already", name.c_str());
        return 1;
    }
    if (status != B_OK) {
        report_error("cannot make the spool directory of \"%s\": %s", name.c_str(),
                     strstatus(status));
        return 1;
    }
    int result = SetUp(printer);
    if (result != 0)
        printer.Remove();
    return result;
}

// The connection is checked and its attributes written before the driver is loaded, so they are in
// place when the setup hook runs.
int AddPrinterCommand::SetUp(PrinterDirectory& printer) const
{
    std::string reason;
    PrinterConnection connection;
    if (!PrinterConnection::Make(transport, address, printer.Path(), &connection, &reason)) {
        report_error("%s", reason.c_str());
        return 1;
    }
    status_t status = printer.WriteAttribute(B_PRINTER_TRANSPORT_ATTR, connection.Transport());
    if (status == B_OK)
        status = printer.WriteAttribute(B_PRINTER_TRANSPORT_ADDRESS_ATTR, connection.Address());
    if (status != B_OK) {
        report_error("cannot write the attributes of %s: %s", printer.Path().c_str(),
                     strstatus(status));
        return 1;
    }
    DriverAddOn driver;
    if (driver.InitCheck() != B_OK) {
        report_error("%s", driver.ErrorText().c_str());
        return 1;
    }
    return RunPrinterSetup(driver, printer);
}

int AddPrinterCommand::RunPrinterSetup(const DriverAddOn& driver, PrinterDirectory& printer) const
{
    bool headless = WindowAnswerer::DisplayIsHeadless();
    Automation::SetAnswerAlerts(true);
    SetupAnswer answer;
    // The window is the user's on a real display when no model was given.
    WindowAnswerer::Answer answerWindow;
    if (!model.empty() || headless) {
        // Runs on the answerer's thread and fills the answer by reference. The rows are listed
        // even when no model was given, as the error message names them; no row matches then, and
        // Cancel is pressed.
        answerWindow = [this, &answer](const std::string& title) {
            Automation::ListRows(title.c_str(), &answer.models);
            for (const std::string& row : answer.models) {
                // Case is ignored, but the window's own spelling is kept for selecting the row:
                // asking for "abc" finds "ABC".
                if (!model.empty() && strcasecmp(row.c_str(), model.c_str()) == 0)
                    answer.row = row;
            }
            if (!answer.row.empty() &&
                Automation::SelectRow(title.c_str(), answer.row.c_str()) == B_OK) {
                if (!screenshot.empty())
                    Automation::WriteScreenshot(title.c_str(), screenshot.c_str());
                // Falls through to Cancel when OK cannot be pressed, so that the hook is not left
                // waiting on an open window.
                if (WindowAnswerer::PressWhenEnabled(title, "OK") == B_OK)
                    return;
            }
            Automation::PressButton(title.c_str(), "Cancel");
        };
    }
    // The hook takes a writable C string, so it gets a terminated copy of the name.
    std::vector<char> nameBuffer(name.begin(), name.end());
    nameBuffer.push_back('\0');
    char* added;
    {
        // The printer's name is the title waited for. The block joins the thread before the answer
        // is read below, so the two threads never use it at once.
        std::unique_ptr<WindowAnswerer> answerer;
        if (answerWindow)
            answerer = std::make_unique<WindowAnswerer>(name, answerWindow);
        added = driver.AddPrinter(nameBuffer.data());
    }
    // A returned string alone is not enough: the setup counts as done only if the printer's
    // directory now has a model attribute.
    if (added != nullptr && !printer.ReadAttribute(B_PRINTER_MODEL_ATTR).empty()) {
        // A printer that could never print is not made.
        std::string problem;
        if (printer.CheckModel(&problem) == B_OK)
            return 0;
        report_error("%s; choose a BJC model", problem.c_str());
        return 1;
    }
    // Picks the reason by what was asked for: no model on a headless display, a model without a
    // matching row, or else a setup that ended without a model being stored.
    if (model.empty() && headless) {
        report_error("choose the printer's model with --model; the models are: %s",
                     join(answer.models).c_str());
    } else if (!model.empty() && answer.row.empty()) {
        report_error("there is no printer model \"%s\"; the models are: %s", model.c_str(),
                     join(answer.models).c_str());
    } else {
        report_error("the printer setup of \"%s\" was cancelled", name.c_str());
    }
    return 1;
}
