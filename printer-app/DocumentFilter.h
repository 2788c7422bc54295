#pragma once

#include <pappl/pappl.h>

#include <SupportDefs.h>

// PDF, plain text, PNG and JPEG, and documents sent as application/octet-stream: Stipple's
// own document renderers lay out the pages, as `stipple print` does, and draw each onto a
// page bitmap at the printer's resolution, the pixels the driver prints of the page
// spooled, white outside the sheet's printable area. The filter does the page ranges and
// copies the job asks for.
class DocumentFilter
{
public:
    // Registers the filters for application/pdf, text/plain, image/png, image/jpeg and
    // application/octet-stream. A document that is not of the type its job gives (text/plain
    // that is no UTF-8 text, a JPEG sent as image/png), or one sent as octet-stream that is
    // none of these, fails its job with document-format-error.
    static void Install(pappl_system_t* system);

private:
    static bool Print(pappl_job_t* job, pappl_device_t* device, void* data);
};
