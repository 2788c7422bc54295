#pragma once

#include <pappl/pappl.h>

#include <SupportDefs.h>

// PDF and plain text, which PAPPL cannot render: Stipple's own document renderers lay out
// the pages and draw each onto a page bitmap at the printer's resolution, the pixels the
// driver prints of the page spooled, white outside the sheet's printable area. The filter
// does the page ranges and copies the job asks for.
class DocumentFilter
{
public:
    // Registers the filters for application/pdf and text/plain.
    static void Install(pappl_system_t* system);

private:
    static bool Print(pappl_job_t* job, pappl_device_t* device, void* data);
};
