/*
 * Carries a raster job from PAPPL's callbacks to the printer. StartJob settles the print mode and
 * makes one RasterJob, which travels as the job's data until EndJob takes it back and frees it. In
 * between, StartPage checks a page's header, WriteLine feeds its lines to fPage, and EndPage takes
 * the finished bitmap from there and sends it through fOutput to fDevice. fPageWanted, set by
 * StartPage, tells the other two page callbacks whether to do anything. Failures go through
 * fail_job, whose result is returned to PAPPL.
 */
#include "RasterJob.h"

#include <cstring>
#include <memory>

#include <Errors.h>

#include "DriverCatalog.h"
#include "JobCartridge.h"
#include "JobCompletion.h"
#include "JobFailure.h"
#include "OptionsPrintMode.h"
#include "UploadEnd.h"

namespace
{

bool InPageRanges(const pappl_pr_options_t* options, unsigned page)
{
    // A first_page of 0 means no range was asked for; otherwise both ends are included.
    return options->first_page == 0 || (page >= options->first_page && page <= options->last_page);
}

} // namespace

bool RasterJob::IsRasterDocument(pappl_job_t* job)
{
    const char* format = papplJobGetFormat(job);
    return format != nullptr &&
           (strcmp(format, "image/pwg-raster") == 0 || strcmp(format, "image/urf") == 0);
}

void RasterJob::Install(pappl_pr_driver_data_t* data)
{
    data->rstartjob_cb = StartJob;
    data->rstartpage_cb = StartPage;
    data->rwriteline_cb = WriteLine;
    data->rendpage_cb = EndPage;
    data->rendjob_cb = EndJob;
}

void RasterJob::Ended(pappl_job_t* job)
{
    // A job that already has a message keeps it, so a reason given earlier by a callback here is
    // not overwritten.
    if (!IsRasterDocument(job) || papplJobGetState(job) != IPP_JSTATE_ABORTED ||
        papplJobGetMessage(job) != nullptr)
        return;
    if (papplJobGetReasons(job) & PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR)
        fail_job(job, B_BAD_TYPE, RasterPage::kUntakenType);
    else
        fail_job(job, B_BAD_DATA,
                 "The raster's page header cannot be read: it is damaged, or its sizes do not "
                 "add up.");
}

// fOutput is given the address of fDevice, so fDevice has to stay declared before it in the class:
// members are built in that order and destroyed in reverse.
RasterJob::RasterJob(const PrinterModel& model, const PrintMode& mode, pappl_device_t* device,
                     int copies)
    : fDevice(device), fPage(model.margins, int(mode.xres), int(mode.yres)),
      fOutput(&fDevice, mode, EncodingThreads::kAllIdleCores)
{
    fOutput.SetCopies(copies, Collation::kCollated);
}

RasterJob* RasterJob::Of(pappl_job_t* job)
{
    return static_cast<RasterJob*>(papplJobGetData(job));
}

bool RasterJob::StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device)
{
    const PrinterModel* model = DriverCatalog::ModelOf(papplJobGetPrinter(job));
    if (model == nullptr)
        return fail_job(job, B_ERROR, "The printer has no BJC model.");
    // PAPPL prints every copy of a JPEG or PNG itself; raster documents leave them to the
    // driver.
    const int copies = IsRasterDocument(job) ? options->copies : 1;
    // The cartridge step takes the mode by pointer and may change it, so it has to come before the
    // RasterJob is built from the mode. It is skipped when the media check fails, which leaves
    // that check's problem as the one reported.
    PrintMode mode = print_mode_of(*options, *model);
    if (std::string problem;
        check_job_media(*options, *model, &problem) != B_OK ||
        print_with_job_cartridge(job, *options, *model, &mode, &problem) != B_OK)
        return fail_job(job, B_BAD_VALUE, (problem + ".").c_str());
    // Held by unique_ptr until the end, so the failure returns below free it; nothrow new gives
    // null instead of an exception passing through PAPPL's C code.
    auto raster =
        std::unique_ptr<RasterJob>(new (std::nothrow) RasterJob(*model, mode, device, copies));
    if (!raster || raster->fOutput.InitCheck() != B_OK)
        return fail_job(job, B_NO_MEMORY, "No memory or temporary file for the job.");
    if (IsRasterDocument(job)) {
        // Made only to copy out its header, which StartPage compares with each page's, and then
        // deleted again.
        pappl_pr_options_t* jobOptions = papplJobCreatePrintOptions(job, 0, false);
        if (jobOptions == nullptr)
            return fail_job(job, B_NO_MEMORY, "No memory for the job's options.");
        raster->fOptionsHeader = std::make_unique<cups_page_header2_t>(jobOptions->header);
        papplJobDeletePrintOptions(jobOptions);
    }
    // Ownership passes to the job's data here; no failure return may follow, or the object would
    // stay behind there.
    papplJobSetData(job, raster.release());
    UploadEnd::Forget();
    return true;
}

bool RasterJob::StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*,
                          unsigned page)
{
    RasterJob* raster = Of(job);
    const cups_page_header2_t& header = options->header;
    // PAPPL 1.3.1 hands over a raster page of a type other than the printer's with the header
    // of its own options in place of the page's, and the page's lines as they are: such a
    // page cannot be read.
    if (raster->fOptionsHeader && memcmp(&header, raster->fOptionsHeader.get(), sizeof header) == 0)
        return fail_job(job, B_BAD_TYPE, RasterPage::kUntakenType);
    // A page outside the page ranges is read all the same: its header is held to the same
    // bounds.
    if (const status_t status = raster->fPage.Check(header); status != B_OK)
        return fail_job(job, status, raster->fPage.Problem().c_str());
    // Decided anew for each page that passes the check. An unwanted page returns true, so the job
    // goes on without it.
    raster->fPageWanted = InPageRanges(options, page);
    if (!raster->fPageWanted)
        return true;
    if (const status_t status = raster->fPage.Start(header); status != B_OK)
        return fail_job(job, status, raster->fPage.Problem().c_str());
    return true;
}

// Reports no trouble with a line: one that is missing or out of order shows up in EndPage, when
// fPage.Finish finds too few.
bool RasterJob::WriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
                          const unsigned char* line)
{
    RasterJob* raster = Of(job);
    if (raster->fPageWanted)
        raster->fPage.WriteLine(y, line);
    return true;
}

bool RasterJob::EndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned page)
{
    RasterJob* raster = Of(job);
    if (!raster->fPageWanted)
        return true;
    PixelBuffer pixels;
    if (raster->fPage.Finish(&pixels) != B_OK) {
        char message[64];
        snprintf(message, sizeof message, "Page %u of the raster is cut short.", page);
        return fail_job(job, B_BAD_DATA, message);
    }
    // The lambda lets the sending ask whether the job has been cancelled in the meantime.
    const status_t status =
        raster->fOutput.SendPage(pixels, [job] { return papplJobIsCanceled(job); });
    // Cancelling is not a failure, so no error message is put on the job.
    if (status == B_CANCELED)
        return true;
    if (status != B_OK)
        return fail_job(job, status, "The page could not be sent to the printer.");
    return true;
}

bool RasterJob::EndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*)
{
    // Takes ownership back, so the object is freed on each return below; clearing the job's data
    // keeps a freed pointer from being found there.
    std::unique_ptr<RasterJob> raster(Of(job));
    papplJobSetData(job, nullptr);
    // No RasterJob was handed to the job, so there is nothing to complete.
    if (!raster)
        return false;
    // The pages before the break are out, but the job is not whole.
    if (UploadEnd::BrokeOff())
        return fail_job(job, B_IO_ERROR, "The upload of the document broke off before its end.");
    // Uses both members by reference, so raster has to live until this returns.
    return complete_job(job, raster->fOutput, raster->fDevice);
}
