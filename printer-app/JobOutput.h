#pragma once

#include <cstdio>
#include <functional>
#include <memory>

#include <SupportDefs.h>

#include "pipeline/PixelBuffer.h"

class BDataIO;

// The printer's command stream for one job: every page through the page pipeline, the
// printer's initialisation before the first page of every copy, and the copies themselves,
// which the printer cannot make. Pages of a job with several copies are kept in a temporary
// file until the last page, then sent again for each further copy.
//
// The first failure sticks: later pages are not sent.
class JobOutput
{
public:
    JobOutput(BDataIO* device, int copies, uint32 xres, uint32 yres);
    ~JobOutput();
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;

    status_t InitCheck() const { return fStatus; }

    // Halftones the page in place and sends it; nothing of it is sent when it cannot be
    // encoded whole.
    status_t SendPage(const PixelBuffer& page);
    // Sends the further copies, stopping with B_CANCELED once canceled says so; copySent is
    // told of each copy once it is sent whole.
    status_t Finish(const std::function<bool()>& canceled, const std::function<void()>& copySent);

    int32 PagesSent() const { return fPagesSent; }

private:
    status_t Write(const void* data, size_t size);
    status_t SendInitialisation();

    BDataIO* fDevice;
    int fCopies;
    uint32 fXResolution;
    uint32 fYResolution;
    status_t fStatus = B_OK;
    int32 fPagesSent = 0;
    std::unique_ptr<FILE, int (*)(FILE*)> fKeptPages;
};
