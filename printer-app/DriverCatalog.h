#pragma once

#include <string>
#include <vector>

#include <pappl/pappl.h>

#include <SupportDefs.h>

#include "catalog/PrinterModel.h"

// One PAPPL driver for every printer model of the bjc class in the model directory: its
// name, its make and model, and its IEEE 1284 device ID, which PAPPL matches against the
// ID a USB printer gives.
class DriverCatalog
{
public:
    // Reads the models from directory; B_ENTRY_NOT_FOUND when it holds no bjc model.
    status_t Load(const char* directory);

    int CountDrivers() const { return int(fDrivers.size()); }
    pappl_pr_driver_t* Drivers() { return fDrivers.data(); }

    // The model behind a driver name, or null.
    const PrinterModel* FindModel(const char* driverName) const;
    // The driver name a user means by name: a driver name or a model's name in any case
    // ("bjc-600", "BJC-600"); null when no driver here has it.
    const char* DriverNamed(const char* name) const;
    // The driver for a device ID whose maker and model are those of a model here, or null.
    const char* MatchDevice(const char* deviceId) const;

    // Fills in what the printer of driverName prints and takes; false for a name that is
    // not here.
    bool DescribePrinter(const char* driverName, pappl_pr_driver_data_t* data);

    // Tells PAPPL of the printer's supplies, for a printer just made: its model's inks, or its
    // black and colour cartridges, each at a level nobody knows.
    static void ReportSupplies(pappl_printer_t* printer);

    // The model a printer made by DescribePrinter prints for, or null.
    static const PrinterModel* ModelOf(pappl_printer_t* printer);

    // The driver name of a model: its name in lower case, with "-" for anything but
    // letters and digits.
    static std::string DriverName(const std::string& modelName);

private:
    std::vector<PrinterModel> fModels;
    std::vector<std::string> fNames;
    std::vector<std::string> fDescriptions;
    std::vector<pappl_pr_driver_t> fDrivers;
    std::vector<unsigned char> fIcons[3];
};
