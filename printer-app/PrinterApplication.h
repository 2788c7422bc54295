#pragma once

#include <memory>

#include "AccessPolicy.h"
#include "DriverCatalog.h"
#include "PrinterCommandLine.h"
#include "StateFile.h"

// stipple-printer-app: PAPPL's standard main loop with its subcommands, one driver per BJC
// model, and a system that keeps its printers, jobs and settings in a state directory.
class PrinterApplication
{
public:
    // Runs the command line; the process's exit status.
    int Run(int argc, char* argv[]);

private:
    static pappl_system_t* CreateSystem(int num_options, cups_option_t* options, void* data);
    static bool DescribePrinter(pappl_system_t* system, const char* driver_name,
                                const char* device_uri, const char* device_id,
                                pappl_pr_driver_data_t* driver_data, ipp_t** driver_attrs,
                                void* data);
    static void PrinterCreated(pappl_printer_t* printer, void* data);
    static bool Operation(pappl_client_t* client, void* data);
    static void Event(pappl_system_t* system, pappl_printer_t* printer, pappl_job_t* job,
                      pappl_event_t event, void* data);
    static const char* AutoAdd(const char* device_info, const char* device_uri,
                               const char* device_id, void* data);

    void NameDrivers(int argc, char* argv[]) const;
    pappl_system_t* CreateSystem(int num_options, cups_option_t* options);

    DriverCatalog fCatalog;
    AccessPolicy fAccess;
    PrinterCommandLine fCommandLine;
    std::unique_ptr<StateFile> fState;
};
