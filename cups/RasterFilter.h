#pragma once

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SupportDefs.h>

#include "cups/RasterHeader.h"
#include "cups/RasterReader.h"
#include "pipeline/BJCCommandWriter.h"

class BDataIO;
class BMallocIO;

enum class Collation { kUncollated, kCollated };

// What the job asks of the filter beside its pages. The first page header has the last word
// on copies and collation: a filter before this one may have made the copies already and
// says so there.
struct FilterJob {
    int copies = 1;
    Collation collation = Collation::kUncollated;
    // The model's resolution, both ways; raster at any other is refused.
    int resolution = int(kBJCResolution);
    // Set from a signal handler when the job is cancelled.
    const std::atomic<bool>* cancelled = nullptr;
};

// The page loop of the CUPS filter: reads CUPS raster pages, places each on a gray page of
// its full sheet at the offset of its imageable area, and sends it through the page pipeline
// to output, the same bytes the driver sends for a page bitmap of those grays. The printer is set
// up at the start of every copy, as the driver's job loop does.
//
// A page goes out only whole: nothing is written until it is read, placed and encoded, and
// then it is written in one piece. Uncollated copies repeat each page; collated ones keep the
// pages in a temporary file and send them again after the last page. The first error sticks.
class RasterFilter
{
public:
    RasterFilter(BDataIO* input, BDataIO* output, const FilterJob& job);
    ~RasterFilter();
    RasterFilter(const RasterFilter&) = delete;
    RasterFilter& operator=(const RasterFilter&) = delete;

    // Prints the next page with its copies: B_OK, RasterReader::kNoMorePages after the
    // last one (at once for a raster of no pages, which prints nothing), B_CANCELED once
    // the job is cancelled, or the sticky error.
    status_t PrintNextPage();
    // After the last page, the collated copies after the first.
    status_t Finish();

    // The pages read, and the sheets they made.
    int Pages() const { return fPages; }
    int SheetsOfLastPage() const;
    // The copies Finish sends again, after the first.
    int CopiesReplayed() const { return fKeptFd >= 0 ? fJob.copies - 1 : 0; }
    // Why the filter stopped, for the ERROR: line.
    const std::string& Problem() const { return fProblem; }

private:
    // Where the raster lies on the page bitmap, in dots.
    struct Placement {
        int32 left, top;
        uint32 width, height;
    };
    struct FreeDeleter {
        void operator()(unsigned char* data) const { std::free(data); }
    };
    // A page as read from the raster, checked and placed: its rows lie at their place on an
    // 8-bit gray page of the whole sheet, W + 1 by H + 1 bytes, white around them.
    struct RasterPage {
        status_t status = B_OK;
        std::string problem;
        RasterHeader header = {};
        Placement placement = {};
        int32 width = 0; // the sheet's W and H
        int32 height = 0;
        std::unique_ptr<unsigned char, FreeDeleter> pixels;
        size_t capacity = 0;
    };

    status_t Fail(status_t status, const std::string& problem);
    void TakeCopies(const RasterHeader& header);
    // On the reading thread: the next page into page, with its status and problem.
    void ReadPage(RasterPage* page);
    status_t CheckPage(const RasterHeader& header, std::string* problem) const;
    status_t PlacePage(RasterPage* page) const;
    status_t ReadRows(RasterPage* page);
    void StartReading();
    void FinishReading();
    status_t EncodePage(const RasterPage& page, BMallocIO* bytes);
    status_t Send(const void* data, size_t size);
    status_t KeepForLaterCopies(const BMallocIO& bytes);
    bool Cancelled() const;

    RasterReader fReader;
    BDataIO* fOutput;
    FilterJob fJob;
    status_t fStatus = B_OK;
    std::string fProblem;
    int fPages = 0;
    std::vector<unsigned char> fInitialisation;
    // The next page is read while this one is encoded and sent: the filter before this one
    // never waits on a full pipe while a page is encoded.
    RasterPage fPage;
    RasterPage fNextPage;
    std::thread fReading;
    bool fReadStarted = false;
    int fKeptFd = -1;
};
