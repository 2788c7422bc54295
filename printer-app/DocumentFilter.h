#pragma once

#include <memory>

#include <pappl/pappl.h>

#include <SupportDefs.h>

class BBitmap;
class Document;

// PDF and plain text, which PAPPL cannot render: Stipple's own document renderers lay out
// the pages, each page is spooled and drawn by the page pipeline's rasterizer exactly as the
// driver draws it, and printed white outside the sheet's printable area. The filter does the page
// ranges and copies the job asks for.
class DocumentFilter
{
public:
    // Registers the filters for application/pdf and text/plain.
    static void Install(pappl_system_t* system);

    // The page bitmap of a document's page at the given dots per inch.
    static status_t RasterizePage(Document& document, int32 index, uint32 dotsPerInch,
                                  std::unique_ptr<BBitmap>* page);

private:
    static bool Print(pappl_job_t* job, pappl_device_t* device, void* data);
};
