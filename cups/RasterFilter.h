#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SupportDefs.h>

#include "catalog/ModelFiles.h"
#include "catalog/PrinterModel.h"
#include "cups/RasterHeader.h"
#include "cups/RasterReader.h"
#include "pipeline/BJCCommandWriter.h"
#include "pipeline/JobWriter.h"
#include "pipeline/RasterSheet.h"

class BDataIO;

// What the job asks of the filter beside its pages. The first page header has the last word
// on copies and collation: a filter before this one may have made the copies already and
// says so there.
struct FilterJob {
    int copies = 1;
    Collation collation = Collation::kUncollated;
    // The resolution the job chose of the PPD's, across and down; raster at any other is
    // refused.
    uint32 xres = kBJCResolution;
    uint32 yres = kBJCResolution;
    // The PPD's MediaType and cupsPrintQuality as the job chose them, by the catalog's
    // names (PrintChoices.h); plain and Normal, the defaults, print as a job always has.
    // A medium must be one of media, the model's as its PPD names them, each by its code.
    std::string mediaType;
    std::vector<MediaType> media = every_media_type();
    std::string quality;
    // The model's colour inks, as its PPD names them: RGB raster prints with them, and is
    // refused by a model of black only.
    ModelInks inks = ModelInks::kBlackOnly;
    // The PPD's Cartridge as the job chose it, by the catalog's names (Cartridge.h); empty
    // when the job names none, which prints as a job always has. A colour job on the black
    // cartridge is refused.
    std::string cartridge;
    // Set from a signal handler when the job is cancelled.
    const std::atomic<bool>* cancelled = nullptr;
};

// The page loop of the CUPS filter: reads CUPS raster pages, places each on a page of its
// full sheet at the offset of its imageable area, and sends it through the pipeline's job
// writer to output, the same bytes the driver sends for a page bitmap of those pixels, with
// the printer set up at the start of every copy. 8-bit gray raster prints in black dots; a
// job whose first page is 8-bit RGB raster prints in colour, with the model's inks.
//
// A page goes out only whole: nothing is written until it is read, placed and encoded.
// Uncollated copies repeat each page; collated ones are sent again after the last page. The
// first error sticks.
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
    int CopiesReplayed() const;
    // Why the filter stopped, for the ERROR: line.
    const std::string& Problem() const { return fProblem; }

private:
    // Where the raster lies on the page bitmap, in dots.
    struct Placement {
        int32 left, top;
        uint32 width, height;
    };
    // A page as read from the raster, checked and placed: its rows lie at their place on a
    // gray page of the whole sheet.
    struct IncomingPage {
        status_t status = B_OK;
        std::string problem;
        RasterHeader header = {};
        Placement placement = {};
        int32 width = 0; // the sheet's W and H
        int32 height = 0;
        RasterSheet sheet;
        std::vector<unsigned char> rgbRow; // an RGB row on its way to the sheet
        PixelBuffer pixels;                // the sheet, once every row is read
    };

    status_t Fail(status_t status, const std::string& problem);
    status_t WriterFailed();
    // Before the first page is sent: the job writer, in colour when the page is.
    status_t StartJob(const RasterHeader& header);
    // On the reading thread: the next page into page, with its status and problem.
    void ReadPage(IncomingPage* page);
    status_t CheckPage(const RasterHeader& header, std::string* problem) const;
    status_t PlacePage(IncomingPage* page) const;
    status_t ReadRows(IncomingPage* page);
    void StartReading();
    void FinishReading();
    bool Cancelled() const;

    RasterReader fReader;
    BDataIO* fOutput;
    FilterJob fJob;
    std::unique_ptr<JobWriter> fWriter;
    status_t fStatus = B_OK;
    std::string fProblem;
    int fPages = 0;
    // The next page is read while this one is encoded and sent: the filter before this one
    // never waits on a full pipe while a page is encoded.
    IncomingPage fPage;
    IncomingPage fNextPage;
    std::thread fReading;
    bool fReadStarted = false;
};
