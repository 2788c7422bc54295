#pragma once

#include <string>

// PAPPL 1.3.1's subcommands, given a server with `-u ipp://HOST:PORT`, act on the printer
// the URI's path names and take the server's default printer for a URI without one, whatever
// `-d NAME` says: `delete -u ipp://HOST:PORT -d NAME` deleted the default printer. The command
// line is mended before PAPPL reads it: for a subcommand that acts on a printer, the URI is
// made that of the printer named by -d, as the server lists it.
class PrinterCommandLine
{
public:
    // Points the -u argument of argv at the named printer's URI, kept here; false, with the
    // reason, when the server has no printer of that name.
    bool NamePrinter(int argc, char* argv[], std::string* error);

private:
    std::string fPrinterURI;
};
