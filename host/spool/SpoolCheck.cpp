#include "SpoolCheck.h"

#include <DataIO.h>
#include <Message.h>
#include <SpoolFormat.h>

#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"
#include "printer/DefaultSettings.h"

namespace
{

// The page is read as the driver reads it, and must fit in a page bitmap.
bool read_page(BPositionIO* stream)
{
    PageRecord record;
    BRect bounds;
    return record.Read(stream) == B_OK &&
           PageRasterizer::PageBounds(record.Frame(), PageRasterizer::ScaleFor(kDefaultDotsPerInch),
                                      &bounds) == B_OK;
}

} // namespace

status_t check_spool_file(std::span<const uint8> bytes, std::vector<off_t>* pageStarts,
                          std::string* reason)
{
    BMemoryIO stream(bytes.data(), bytes.size());
    BSpoolReader reader(&stream);
    spool_job job;
    BMessage settings;
    if (reader.ReadHeader(&job.header) != B_OK || reader.ReadSettings(&settings) != B_OK) {
        *reason = "a damaged spool file: its header or settings cannot be read";
        return B_BAD_DATA;
    }
    job.settings_end = stream.Position();
    pageStarts->clear();
    for (off_t start = job.settings_end; start < off_t(bytes.size()); start = stream.Position()) {
        pageStarts->push_back(start);
        if (!read_page(&stream)) {
            *reason = "a damaged spool file: page " + std::to_string(pageStarts->size()) +
                      " cannot be read";
            return B_BAD_DATA;
        }
        job.pages_present++;
    }
    const char* problem = nullptr;
    if (check_spool_job(job, &problem) != B_OK) {
        *reason = std::string("a damaged spool file: ") + problem;
        return B_BAD_DATA;
    }
    return B_OK;
}
