#include "PrinterApplication.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <Path.h>

#include "catalog/ModelFiles.h"

#include "DeviceWatch.h"
#include "DocumentFilter.h"
#include "DocumentFormat.h"
#include "FileDevice.h"
#include "InstanceSocket.h"
#include "JobCartridge.h"
#include "JobThreads.h"
#include "RasterJob.h"
#include "RequestLimits.h"

namespace
{

constexpr const char* kName = "stipple-printer-app";
constexpr const char* kFooter =
    "Stipple prints to Canon BJC ink-jet printers through its own page pipeline.";

// $STATE_DIRECTORY when systemd gives one, the system's state folder for root, the user's
// otherwise.
std::string DefaultStateDirectory()
{
    // A variable that is set but empty counts as not set.
    if (const char* systemd = getenv("STATE_DIRECTORY"); systemd != nullptr && *systemd != '\0')
        return systemd;
    if (getuid() == 0)
        return std::string("/var/lib/") + kName;
    // Only an absolute path is taken, as a relative one would depend on the folder the program was
    // started in. Without it, a HOME of /home/user gives
    // /home/user/.local/state/stipple-printer-app.
    if (const char* state = getenv("XDG_STATE_HOME"); state != nullptr && *state == '/')
        return std::string(state) + "/" + kName;
    const char* home = getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/.local/state/" + kName;
}

pappl_loglevel_t LogLevel(const char* name)
{
    const std::pair<const char*, pappl_loglevel_t> levels[] = {
        {"debug", PAPPL_LOGLEVEL_DEBUG}, {"info", PAPPL_LOGLEVEL_INFO},
        {"warn", PAPPL_LOGLEVEL_WARN},   {"error", PAPPL_LOGLEVEL_ERROR},
        {"fatal", PAPPL_LOGLEVEL_FATAL},
    };
    for (const auto& [levelName, level] : levels) {
        if (name != nullptr && strcmp(name, levelName) == 0)
            return level;
    }
    // Reached for a missing option and for a name not in the table; the comparison is exact, so
    // "Debug" ends here too.
    return PAPPL_LOGLEVEL_WARN;
}

std::string ModelDirectory()
{
    BPath directory;
    if (find_model_directory(&directory) != B_OK)
        return {};
    return directory.Path();
}

} // namespace

int PrinterApplication::Run(int argc, char* argv[])
{
    const std::string directory = ModelDirectory();
    if (fCatalog.Load(directory.c_str()) != B_OK) {
        fprintf(stderr, "%s: no BJC printer models in %s\n", kName, directory.c_str());
        return 1;
    }
    NameDrivers(argc, argv);
    if (std::string error; !fCommandLine.NamePrinter(argc, argv, &error)) {
        fprintf(stderr, "%s: %s\n", kName, error.c_str());
        return 1;
    }
    InstanceSocket::Select(argc, argv, DefaultStateDirectory());
    return papplMainloop(argc, argv, STIPPLE_VERSION, kFooter, fCatalog.CountDrivers(),
                         fCatalog.Drivers(), AutoAdd, DescribePrinter, nullptr, nullptr,
                         CreateSystem, nullptr, this);
}

// PAPPL takes a driver only by its exact name; a model's name as the user sees it, in any
// case, is put in its place before PAPPL reads the command line.
void PrinterApplication::NameDrivers(int argc, char* argv[]) const
{
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "-m") != 0)
            continue;
        if (const char* driver = fCatalog.DriverNamed(argv[i + 1]))
            argv[i + 1] = const_cast<char*>(driver);
    }
}

pappl_system_t* PrinterApplication::CreateSystem(int num_options, cups_option_t* options,
                                                 void* data)
{
    return static_cast<PrinterApplication*>(data)->CreateSystem(num_options, options);
}

pappl_system_t* PrinterApplication::CreateSystem(int num_options, cups_option_t* options)
{
    const char* hostname = cupsGetOption("server-hostname", num_options, options);
    const char* port = cupsGetOption("server-port", num_options, options);
    const char* logFile = cupsGetOption("log-file", num_options, options);
    const char* stateOption = cupsGetOption("state-directory", num_options, options);
    const std::string state = stateOption != nullptr ? stateOption : DefaultStateDirectory();
    const std::string spool = state + "/spool";
    std::error_code error;
    std::filesystem::create_directories(spool, error);
    if (error) {
        fprintf(stderr, "%s: cannot make the state directory %s: %s\n", kName, state.c_str(),
                error.message().c_str());
        return nullptr;
    }
    std::string refusal;
    if (!fAccess.Configure(num_options, options, refusal) ||
        !InstanceSocket::Prepare(state, fAccess.AdminGroup(), refusal)) {
        fprintf(stderr, "%s: %s\n", kName, refusal.c_str());
        return nullptr;
    }

    pappl_system_t* system = papplSystemCreate(
        PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_LOG,
        "Stipple", port != nullptr ? atoi(port) : 0, "_print,_universal", spool.c_str(),
        logFile != nullptr ? logFile : "-",
        LogLevel(cupsGetOption("log-level", num_options, options)), nullptr, false);
    if (system == nullptr)
        return nullptr;
    if (!papplSystemAddListeners(system, hostname)) {
        fprintf(stderr, "%s: cannot listen on %s, port %s\n", kName,
                hostname != nullptr ? hostname : "every address", port != nullptr ? port : "auto");
        papplSystemDelete(system);
        return nullptr;
    }
    if (hostname != nullptr)
        papplSystemSetHostName(system, hostname);
    papplSystemSetPrinterDrivers(system, fCatalog.CountDrivers(), fCatalog.Drivers(), AutoAdd,
                                 PrinterCreated, DescribePrinter, this);
    DocumentFormat::Install(system);
    DocumentFilter::Install(system);
    fAccess.Install(system, logFile != nullptr ? logFile : "-");
    DeviceWatch::Install(system);
    // The state file takes the save callback.
    fState = std::make_unique<StateFile>(state + "/" + kName + ".state", spool);
    std::string problem;
    if (fState->Open(system, &problem) != B_OK) {
        fprintf(stderr,
                "%s: the state file %s/%s.state cannot be restored: %s; it is left as it is\n",
                kName, state.c_str(), kName, problem.c_str());
        papplSystemDelete(system);
        return nullptr;
    }
    JobThreads::RegisterRestored(system);
    papplSystemSetEventCallback(system, Event, this);
    RequestLimits::Enable();
    papplSystemSetOperationCallback(system, Operation, this);
    return system;
}

// PAPPL takes one event callback; each part that acts on events has its turn.
bool PrinterApplication::Operation(pappl_client_t* client, void*)
{
    return RequestLimits::Respond(client);
}

void PrinterApplication::Event(pappl_system_t* system, pappl_printer_t* printer, pappl_job_t* job,
                               pappl_event_t event, void* data)
{
    JobThreads::Event(printer, job, event);
    static_cast<PrinterApplication*>(data)->fState->Event(system, event);
    if (job != nullptr && (event & PAPPL_EVENT_JOB_COMPLETED))
        RasterJob::Ended(job);
}

// A printer is added only when the state has room for it: the state is saved with that room
// kept free, and a failed save refuses the printer, so no client is told of a printer the
// next start will not have.
bool PrinterApplication::DescribePrinter(pappl_system_t* system, const char* driver_name,
                                         const char*, const char*,
                                         pappl_pr_driver_data_t* driver_data, ipp_t** driver_attrs,
                                         void* data)
{
    auto* application = static_cast<PrinterApplication*>(data);
    if (papplSystemIsRunning(system) &&
        !application->fState->Save(system, StateFile::Room::ForPrinter))
        return false;
    if (!application->fCatalog.DescribePrinter(driver_name, driver_data))
        return false;
    describe_cartridges(*application->fCatalog.FindModel(driver_name), driver_data, driver_attrs);
    return true;
}

// A printer added is saved before the client is answered.
void PrinterApplication::PrinterCreated(pappl_printer_t* printer, void* data)
{
    std::string why;
    if (!FileDevice::IsAllowed(papplPrinterGetDeviceURI(printer), why))
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "The device is refused: %s.", why.c_str());
    DriverCatalog::ReportSupplies(printer);
    // PAPPL 1.3.1 advertises a printer made while the system runs only on its next round of
    // DNS-SD registrations, which may be minutes away; naming the printer's service again
    // registers it at once. (A printer made at start-up is registered when the system
    // starts to run.)
    char name[256];
    if (papplPrinterGetDNSSDName(printer, name, sizeof name) != nullptr)
        papplPrinterSetDNSSDName(printer, name);
    pappl_system_t* system = papplPrinterGetSystem(printer);
    if (papplSystemIsRunning(system))
        static_cast<PrinterApplication*>(data)->fState->Save(system);
}

// The name returned belongs to the catalog and stays valid with it. Null, for a device no model
// matches, means that no driver is offered.
const char* PrinterApplication::AutoAdd(const char*, const char*, const char* device_id, void* data)
{
    return static_cast<PrinterApplication*>(data)->fCatalog.MatchDevice(device_id);
}
