#pragma once

#include <functional>
#include <string>
#include <vector>

#include <SupportDefs.h>

#include "PixelBuffer.h"
#include "PrintMode.h"

class BDataIO;
class BJCCommandWriter;

enum class Collation { kUncollated, kCollated };
// Where a page stands in its copy: the printer is initialised before the first page of
// every copy.
enum class CopyStart { kFirstPage, kLaterPage };
// The threads a page is encoded on. The more threads share the halftoner's wavefront, the
// longer each waits on the band above.
enum class EncodingThreads {
    // Every idle core: the job waits on the page path.
    kAllIdleCores,
    // At most four idle cores, for pages that come from a rasterizer of another process,
    // which needs cores of its own: four keep pace with it, and past four a letter page
    // costs markedly more processor time for little less wall time.
    kBesideARasterizer,
};

// The printer's command stream for a job of pages: every page through the page encoder, the
// printer's initialisation before the first page of every copy, and the copies themselves,
// which the printer cannot make. Uncollated copies repeat each page as it is sent; collated
// ones keep the pages in a temporary file, in $TMPDIR or /tmp, and Finish sends them again
// for each further copy.
//
// A page goes out only whole: it is encoded first and then written in one piece. The first
// failure sticks: later pages are not sent, and Failure says which step failed.
class JobWriter
{
public:
    enum class Failure {
        kNone,
        kEncoding,      // no memory to encode the page
        kOutput,        // the output took not every byte
        kTemporaryFile, // no temporary file for the collated copies
        kKeepingPages,  // the temporary file cannot be written
        kReadingPages,  // nor read back
        kCancelled,
    };

    static int PageThreads(EncodingThreads threads);
    // One page of a copy straight to writer, for a job loop of its own: the printer's
    // initialisation first when the page starts its copy, then the page, encoded on every
    // idle core. Nothing is written when it cannot be encoded (B_NO_MEMORY); else the
    // writer's status.
    static status_t WritePage(const PixelBuffer& page, CopyStart start, const PrintMode& mode,
                              BJCCommandWriter& writer);

    JobWriter(BDataIO* output, uint32 xres, uint32 yres, EncodingThreads threads);
    // A job in that mode: its tone curve is applied to each page before halftoning.
    JobWriter(BDataIO* output, const PrintMode& mode, EncodingThreads threads);
    ~JobWriter();
    JobWriter(const JobWriter&) = delete;
    JobWriter& operator=(const JobWriter&) = delete;

    // The copies the job asks for (1 when fewer) and how they go, before the first page.
    status_t SetCopies(int copies, Collation collation);
    int Copies() const { return fCopies; }
    Collation CopyCollation() const { return fCollation; }

    // Halftones the page in place and sends it, with its uncollated copies; nothing of it
    // is sent when it cannot be encoded whole, or when canceled says so once it is.
    status_t SendPage(const PixelBuffer& page, const std::function<bool()>& canceled);
    // After the last page, the collated copies after the first, stopping with B_CANCELED
    // once canceled says so; copySent is told of each copy once it is sent whole.
    status_t Finish(const std::function<bool()>& canceled, const std::function<void()>& copySent);

    status_t InitCheck() const { return fStatus; }
    Failure WhatFailed() const { return fFailure; }
    int32 PagesSent() const { return fPagesSent; }

private:
    status_t Fail(status_t status, Failure failure);
    status_t Send(const void* data, size_t size);
    status_t Keep(const void* data, size_t size);
    bool KeepsPages() const { return fCollation == Collation::kCollated && fCopies > 1; }

    BDataIO* fOutput;
    EncodingThreads fThreads;
    PrintMode fMode;
    int fCopies = 1;
    Collation fCollation = Collation::kCollated;
    std::vector<unsigned char> fInitialisation;
    status_t fStatus = B_OK;
    Failure fFailure = Failure::kNone;
    int32 fPagesSent = 0;
    int fKeptFd = -1;
};
