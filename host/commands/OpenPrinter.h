#pragma once

#include <string>

class PrinterDirectory;

// Checks the name and opens the printer for a command; an error has been reported when the
// result is not 0, which is then the command's exit code.
int open_printer(const std::string& name, PrinterDirectory* printer);
