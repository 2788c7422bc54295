#include "JobCommands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include <Automation.h>
#include <DataIO.h>
#include <File.h>
#include <Message.h>
#include <PrintAddOnDefs.h>

#include "OpenPrinter.h"
#include "catalog/PrinterModel.h"
#include "documents/Document.h"
#include "documents/DocumentType.h"
#include "documents/InputFile.h"
#include "documents/TestPageDocument.h"
#include "host/addon/DriverAddOn.h"
#include "host/addon/DriverSetup.h"
#include "host/files/TemporaryFile.h"
#include "host/printers/PrinterDirectory.h"
#include "host/printers/PrinterLock.h"
#include "host/spool/JobSettings.h"
#include "host/spool/JobSpooler.h"
#include "host/spool/ProgressSpoolFile.h"
#include "host/spool/SpoolCheck.h"
#include "host/spool/SpoolPipe.h"
#include "host/terminal/HostMessages.h"
#include "host/terminal/JobAlerts.h"
#include "pipeline/CartridgeChoice.h"
#include "printer/DefaultSettings.h"

namespace
{

// One job for the driver: a document to spool, or a spool file to hand over as it is.
struct Job {
    std::string name;
    std::unique_ptr<Document> document;
    const InputFile* spool = nullptr;
    std::vector<off_t> pageStarts; // of the spool file, once checked
};

// Lines of text joined into one.
std::string one_line(const std::string& text)
{
    std::string line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            line += (line.empty() ? "" : "; ") + text.substr(start, end - start);
        start = end + 1;
    }
    return line;
}

// A spool file's cartridge, when it names one, is one the model takes and prints its colour
// mode with.
status_t check_spooled_cartridge(const BMessage& settings, const PrinterModel& model,
                                 std::string* problem)
{
    const Cartridge* cartridge = nullptr;
    if (cartridge_of(settings, &cartridge) != B_OK) {
        *problem = "it names a cartridge no printer takes";
        return B_BAD_DATA;
    }
    if (cartridge == nullptr)
        return B_OK;
    const status_t status = choose_cartridge(
        &model, cartridge->name, color_mode_of(settings).value_or(ColorMode::kMonochrome),
        &cartridge, problem);
    if (status != B_OK)
        *problem = "it was spooled for a cartridge the printer cannot print it with: " + *problem;
    return status;
}

// A spool file carries the inks it was spooled for, four unless it names them: on a model
// whose colour cartridge has no black, a job printed with the colour inks for four would
// leave its black and grays to a plane the printer has no ink for.
status_t check_spooled_inks(const BMessage& settings, const PrinterModel& model,
                            std::string* problem)
{
    if (model.inks != ModelInks::kThreeColour || color_inks_of(settings) == InkSet::kThreeInks)
        return B_OK;
    const Cartridge* cartridge = nullptr;
    const bool colourInks = color_mode_of(settings) == ColorMode::kColor ||
                            (cartridge_of(settings, &cartridge) == B_OK && cartridge != nullptr &&
                             cartridge->PrintsColour());
    if (!colourInks)
        return B_OK;
    *problem = "it was spooled for black ink beside the colour ones, and the " + model.name +
               "'s colour cartridge has none; print the document itself on this printer";
    return B_BAD_VALUE;
}

// The cartridge a job names, checked as the job starts: B_OK with nullptr for none.
status_t chosen_cartridge(const std::string& name, const PrinterModel* model, ColorMode mode,
                          const Cartridge** cartridge)
{
    *cartridge = nullptr;
    std::string problem;
    if (name.empty())
        return B_OK;
    if (choose_cartridge(model, name, mode, cartridge, &problem) != B_OK) {
        report_error("%s", problem.c_str());
        return B_BAD_VALUE;
    }
    return B_OK;
}

status_t open_jobs(const std::vector<InputFile>& files, const PageGeometry& geometry,
                   const PageLayout& layout, const PrinterModel& model, std::vector<Job>* jobs)
{
    for (const InputFile& file : files) {
        Job job;
        job.name = file.DisplayName();
        std::string reason;
        if (sniff_document_type(file.Bytes()) == DocumentType::Spool) {
            BFile spool(file.DescriptorPath().c_str(), B_READ_ONLY);
            if (spool.InitCheck() != B_OK) {
                report_error("%s: %s", job.name.c_str(), strstatus(spool.InitCheck()));
                return spool.InitCheck();
            }
            BMessage settings;
            if (check_spool_file(&spool, &job.pageStarts, &reason, &settings) != B_OK ||
                QualityChoice::CheckResolution(settings, model, &reason) != B_OK ||
                QualityChoice::CheckMedia(settings, model, &reason) != B_OK ||
                check_spooled_cartridge(settings, model, &reason) != B_OK ||
                check_spooled_inks(settings, model, &reason) != B_OK) {
                report_error("%s: %s", job.name.c_str(), reason.c_str());
                return B_BAD_DATA;
            }
            job.spool = &file;
        } else if (status_t status = Document::Open(file, geometry, kDefaultDotsPerInch,
                                                    &job.document, &reason, layout);
                   status != B_OK) {
            report_error("%s: %s", job.name.c_str(), reason.c_str());
            return status;
        }
        jobs->push_back(std::move(job));
    }
    return B_OK;
}

status_t read_inputs(const std::vector<std::string>& paths, std::vector<InputFile>* files)
{
    for (const std::string& path : paths) {
        InputFile file(path);
        if (file.Read(InputFile::Content::Document) != B_OK) {
            report_error("%s: %s", file.DisplayName().c_str(), file.ErrorText().c_str());
            return B_ERROR;
        }
        files->push_back(std::move(file));
    }
    return B_OK;
}

// Hands the spool file to the driver; true when the job succeeded.
bool take_job(const DriverAddOn& driver, PrinterDirectory& printer, ProgressSpoolFile* spool)
{
    BMessage message;
    std::unique_ptr<BMessage> reply(driver.TakeJob(spool, printer.Node(), &message));
    return reply != nullptr && reply->what == B_PRINT_REPLY_OK;
}

// The alerts the driver showed while printing answered themselves: on success they are
// passed on to standard error, and a failed job's alerts are its reason.
int report_job(bool printed, const PrinterDirectory& printer, const std::string& name,
               const std::string& alerts)
{
    if (printed) {
        fputs(alerts.c_str(), stderr);
        return 0;
    }
    report_error("%s: printing on \"%s\" failed: %s", name.c_str(), printer.Name().c_str(),
                 alerts.empty() ? "the driver gives no reason" : one_line(alerts).c_str());
    return 1;
}

int lock_printer(PrinterDirectory& printer, PrinterLock* lock)
{
    if (status_t locked = lock->Acquire(printer.Path(), printer.Name()); locked != B_OK) {
        report_error("cannot lock the printer \"%s\": %s", printer.Name().c_str(),
                     strstatus(locked));
        return 1;
    }
    return 0;
}

// The driver reads the spool file from where it lies, as it prints: it is held in memory
// no more than a page at a time. Should the file change after its check, the driver's own
// checks still fail a damaged page before it is sent.
int print_spool_file(const DriverAddOn& driver, PrinterDirectory& printer, const Job& job)
{
    PrinterLock lock;
    if (int result = lock_printer(printer, &lock); result != 0)
        return result;
    ProgressSpoolFile spool(job.spool->DescriptorPath().c_str(), job.name, job.pageStarts);
    if (spool.InitCheck() != B_OK) {
        report_error("%s: %s", job.name.c_str(), strstatus(spool.InitCheck()));
        return 1;
    }
    JobAlerts alerts;
    const bool printed = take_job(driver, printer, &spool);
    return report_job(printed, printer, job.name, alerts.Text());
}

// The document is spooled on a thread of its own while the driver prints what is spooled
// so far: page n goes to the printer while page n + 1 is drawn.
int print_document(const DriverAddOn& driver, PrinterDirectory& printer, Job& job,
                   const BMessage& settings, const std::string& title, const std::string& path)
{
    PrinterLock lock;
    if (int result = lock_printer(printer, &lock); result != 0)
        return result;
    SpoolPipe pipe;
    status_t spooled = B_OK;
    JobAlerts alerts;
    std::thread spooler([&] {
        JobSpooler writer(path, title.empty() ? job.name : title, settings);
        status_t status = writer.InitCheck();
        if (status == B_OK)
            status = writer.AddDocument(*job.document, pipe);
        if (status == B_OK && !pipe.IsCancelled())
            status = writer.Commit();
        spooled = status;
        pipe.Finish(status);
    });
    ProgressSpoolFile spool(path.c_str(), job.name, &pipe, job.document->CountPages());
    const bool printed = take_job(driver, printer, &spool);
    pipe.Cancel();
    spooler.join();
    if (spooled != B_OK) {
        report_error("%s: cannot spool it: %s", job.name.c_str(), strstatus(spooled));
        return 1;
    }
    return report_job(printed, printer, job.name, alerts.Text());
}

int print_job(const DriverAddOn& driver, PrinterDirectory& printer, Job& job,
              const BMessage& settings, const std::string& title)
{
    printer.RemoveAbandonedJobs();
    if (job.spool != nullptr)
        return print_spool_file(driver, printer, job);
    // A spool file of its own, removed when the job is done or interrupted.
    TemporaryFile temporary(printer.JobFilePrefix());
    if (temporary.InitCheck() != B_OK) {
        report_error("cannot make a spool file in %s: %s", printer.Path().c_str(),
                     strstatus(temporary.InitCheck()));
        return 1;
    }
    return print_document(driver, printer, job, settings, title, temporary.Path());
}

} // namespace

int PrintCommand::Run() const
{
    PrinterDirectory directory(printer);
    if (int result = open_printer(printer, &directory); result != 0)
        return result;
    PrinterModel model;
    if (std::string problem; directory.CheckModel(&problem, &model) != B_OK) {
        report_error("%s; make the printer anew with \"stipple remove-printer %s\" and "
                     "\"stipple add-printer %s --model MODEL\"",
                     problem.c_str(), printer.c_str(), printer.c_str());
        return 1;
    }
    if (colorMode == ColorMode::kColor && !model.PrintsColour()) {
        report_error("the printer model \"%s\" of \"%s\" prints no colour: it has black ink "
                     "only; print with --color-mode monochrome",
                     model.name.c_str(), printer.c_str());
        return 1;
    }
    const Cartridge* chosen = nullptr;
    if (chosen_cartridge(cartridge, &model, colorMode, &chosen) != B_OK)
        return 1;
    std::vector<InputFile> files;
    if (read_inputs(inputs, &files) != B_OK)
        return 1;
    DriverAddOn driver;
    if (driver.InitCheck() != B_OK) {
        report_error("%s", driver.ErrorText().c_str());
        return 1;
    }
    Automation::SetAnswerAlerts(true);
    BMessage settings;
    if (DriverSetup::JobSettingsFor(driver, directory, &settings) != B_OK)
        return 1;
    JobSettings::SetCopies(&settings, copies);
    if (std::string problem; sheet.Apply(&settings, &problem) != B_OK ||
                             printing.Apply(&settings, &model, &problem) != B_OK) {
        report_error("%s", problem.c_str());
        return 1;
    }
    if (colorMode == ColorMode::kColor) {
        set_color_mode(&settings, ColorMode::kColor);
        set_color_inks(&settings, ink_set_of(model.inks));
    }
    if (chosen != nullptr) {
        set_cartridge(&settings, *chosen);
        set_color_inks(&settings, ink_set_of(model.InksWith(*chosen)));
    }

    std::vector<Job> jobs;
    PageGeometry geometry = PageGeometry::FromSettings(settings);
    if (testPage) {
        Job job;
        job.name = "test page";
        job.document = std::make_unique<TestPageDocument>(
            printer, directory.ReadAttribute(B_PRINTER_MODEL_ATTR), geometry, colorMode);
        jobs.push_back(std::move(job));
    } else if (open_jobs(files, geometry, sheet.Layout(), model, &jobs) != B_OK) {
        return 1;
    }
    for (Job& job : jobs) {
        if (int result = print_job(driver, directory, job, settings, title); result != 0)
            return result;
    }
    return 0;
}

int SpoolCommand::Run() const
{
    std::vector<InputFile> files;
    if (read_inputs(inputs, &files) != B_OK)
        return 1;
    BMessage settings = JobSettings::Defaults();
    JobSettings::SetCopies(&settings, copies);
    if (std::string problem; sheet.Apply(&settings, &problem) != B_OK ||
                             printing.Apply(&settings, nullptr, &problem) != B_OK) {
        report_error("%s", problem.c_str());
        return 1;
    }
    const Cartridge* chosen = nullptr;
    if (chosen_cartridge(cartridge, nullptr, colorMode, &chosen) != B_OK)
        return 1;
    if (colorMode == ColorMode::kColor)
        set_color_mode(&settings, ColorMode::kColor);
    if (chosen != nullptr)
        set_cartridge(&settings, *chosen);
    PageGeometry geometry = PageGeometry::FromSettings(settings);
    std::vector<std::unique_ptr<Document>> documents;
    if (std::string error; Document::OpenAll(files, geometry, kDefaultDotsPerInch, &documents,
                                             &error, sheet.Layout()) != B_OK) {
        report_error("%s", error.c_str());
        return 1;
    }
    // Written beside the output and put in its place when whole, so that an interrupted or
    // failed spool leaves no file that looks like a job. A device, a pipe or a link named as
    // the output is written in place.
    std::unique_ptr<TemporaryFile> temporary;
    struct stat st;
    if (lstat(output.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        temporary = std::make_unique<TemporaryFile>(output + ".");
        if (temporary->InitCheck() != B_OK) {
            report_error("%s: cannot write the spool file: %s", output.c_str(),
                         strstatus(temporary->InitCheck()));
            return 1;
        }
    }
    JobSpooler spooler(temporary ? temporary->Path() : output,
                       title.empty() ? files.front().DisplayName() : title, settings);
    status_t status = spooler.InitCheck();
    for (size_t i = 0; i < documents.size() && status == B_OK; i++)
        status = spooler.AddDocument(*documents[i], files[i].DisplayName());
    if (status == B_OK)
        status = spooler.Commit();
    if (status == B_OK && temporary)
        status = temporary->RenameTo(output);
    if (status != B_OK) {
        report_error("%s: cannot write the spool file: %s", output.c_str(), strstatus(status));
        return 1;
    }
    return 0;
}
