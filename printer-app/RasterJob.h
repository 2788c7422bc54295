#pragma once

#include <memory>
#include <vector>

#include <pappl/pappl.h>

#include "DeviceStream.h"
#include "RasterPage.h"
#include "pipeline/JobWriter.h"

// PAPPL's raster path for a BJC printer, page by page into the page pipeline: PWG and Apple
// raster documents, read from the job's file with their own page headers, and the raster
// PAPPL renders JPEG and PNG into, from the lines it hands over.
class RasterJob
{
public:
    // Whether the job's document is PWG or Apple raster.
    static bool IsRasterDocument(pappl_job_t* job);
    // Points the driver's raster callbacks here.
    static void Install(pappl_pr_driver_data_t* data);
    // For a job that has ended: a raster document that PAPPL 1.3.1 aborted itself, as it
    // does one whose page header it cannot read or take before the driver sees the page,
    // with no word of why, gets document-format-error and a message that says what was
    // wrong.
    static void Ended(pappl_job_t* job);

private:
    RasterJob(const PrinterModel& model, const PrintMode& mode, pappl_device_t* device, int copies);

    static RasterJob* Of(pappl_job_t* job);
    static bool StartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
    static bool StartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                          unsigned page);
    static bool WriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                          unsigned y, const unsigned char* line);
    static bool EndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                        unsigned page);
    static bool EndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

    DeviceStream fDevice;
    RasterPage fPage;
    JobWriter fOutput;
    bool fPageWanted = false;
    // For a raster document, the page header PAPPL makes of the job's options.
    std::unique_ptr<cups_page_header2_t> fOptionsHeader;
};
