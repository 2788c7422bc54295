/*
 * Walks a spool stream once from header to end without printing, and stops at the first problem
 * with a one-line reason. The header, the settings and then each page record are read in turn
 * through one shared stream position, so no step may seek in between. The page count gathered on
 * the way goes into the job that check_spool_job judges at the end.
 */
#include "SpoolCheck.h"

#include <DataIO.h>
#include <Message.h>
#include <Picture.h>
#include <SpoolFormat.h>

#include "JobSettings.h"
#include "pipeline/PageRasterizer.h"
#include "pipeline/PageRecord.h"
#include "printer/DefaultSettings.h"

namespace
{

// The page is read as the driver reads it, must fit in a page bitmap, and must lose none
// of its drawing: the driver would skip an operation it does not know and print the rest.
const char* page_problem(BPositionIO* stream)
{
    PageRecord record;
    BRect bounds;
    // Only the status of PageBounds matters here; the bounds themselves are dropped.
    if (record.Read(stream) != B_OK ||
        PageRasterizer::PageBounds(record.Frame(), PageRasterizer::ScaleFor(kDefaultDotsPerInch),
                                   &bounds) != B_OK)
        return "cannot be read";
    for (int32 i = 0; i < record.CountPictures(); i++) {
        if (record.PictureAt(i)->HasUnknownOperations())
            return "holds a drawing operation of a code stipple does not know";
    }
    return nullptr;
}

// Why the copies the settings ask for cannot be printed, or an empty text.
std::string copies_problem(const BMessage& settings)
{
    const int32 copies = JobSettings::Copies(settings);
    if (copies >= 1 && copies <= JobSettings::kMaxCopies)
        return {};
    return "its job settings ask for " + std::to_string(copies) +
           " copies, and a job prints 1 to " + std::to_string(JobSettings::kMaxCopies);
}

} // namespace

status_t check_spool_file(BPositionIO* stream, std::vector<off_t>* pageStarts, std::string* reason,
                          BMessage* spoolSettings)
{
    BSpoolReader reader(stream);
    spool_job job;
    BMessage settings;
    off_t size = 0;
    if (reader.ReadHeader(&job.header) != B_OK || reader.ReadSettings(&settings) != B_OK ||
        stream->GetSize(&size) != B_OK) {
        *reason = "a damaged spool file: its header or settings cannot be read";
        return B_BAD_DATA;
    }
    // The settings end where the first page record starts, so this offset also begins the page
    // loop.
    job.settings_end = stream->Position();
    if (std::string problem = copies_problem(settings); !problem.empty()) {
        *reason = "a damaged spool file: " + problem;
        return B_BAD_DATA;
    }
    pageStarts->clear();
    // Reading a record leaves the stream at the start of the next one, which is how start
    // advances; the loop ends once it reaches the file's size.
    for (off_t start = job.settings_end; start < size; start = stream->Position()) {
        // Pushed before the check, so that the size of the list is the 1-based number of the page
        // being read: a failure in the first record says "page 1".
        pageStarts->push_back(start);
        if (const char* problem = page_problem(stream)) {
            *reason =
                "a damaged spool file: page " + std::to_string(pageStarts->size()) + " " + problem;
            return B_BAD_DATA;
        }
        job.pages_present++;
    }
    const char* problem = nullptr;
    // Judged before the test for no pages, so a job refused here is reported as damaged even when
    // it holds none.
    if (check_spool_job(job, &problem) != B_OK) {
        *reason = std::string("a damaged spool file: ") + problem;
        return B_BAD_DATA;
    }
    if (job.pages_present == 0) {
        *reason = "nothing to print: the spool file holds no pages";
        return B_BAD_VALUE;
    }
    // Copied only after every check has passed: a failure leaves the caller's message untouched,
    // though pageStarts may already hold some offsets.
    if (spoolSettings != nullptr)
        *spoolSettings = settings;
    return B_OK;
}
