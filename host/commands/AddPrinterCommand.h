#pragma once

#include <string>
#include <vector>

class DriverAddOn;
class PrinterDirectory;

// `stipple add-printer NAME [--model M] [--transport T] [--address A]`: makes the printer's
// spool directory and runs the driver's printer setup in it. A printer that cannot be set
// up completely is removed again.
class AddPrinterCommand
{
public:
    std::string name;
    std::string model;
    std::string transport = "File";
    std::string address;
    std::string screenshot; // where to write a picture of the setup window, if anywhere

    int Run() const;

private:
    int SetUp(PrinterDirectory& printer) const;
    int RunPrinterSetup(const DriverAddOn& driver, PrinterDirectory& printer) const;
};
