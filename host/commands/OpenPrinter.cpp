/*
 * Turns a printer name into an open printer directory, or into a reported error and exit code 1.
 */
#include "OpenPrinter.h"

#include <Errors.h>

#include "host/printers/PrinterDirectory.h"
#include "host/terminal/HostMessages.h"

int open_printer(const std::string& name, PrinterDirectory* printer)
{
    std::string reason;
    if (!PrinterDirectory::IsValidName(name, &reason)) {
        report_error("%s", reason.c_str());
        return 1;
    }
    status_t status = printer->Open();
    // Something of that name that is no directory is no printer either, so both get one message.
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
