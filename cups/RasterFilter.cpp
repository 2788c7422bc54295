#include "cups/RasterFilter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <Bitmap.h>
#include <DataIO.h>
#include <OS.h>

#include "pipeline/BJCCommandWriter.h"
#include "pipeline/PageEncoder.h"
#include "pipeline/PixelBuffer.h"

namespace
{

constexpr double kPointsPerInch = 72;
// The page bitmap's limits, the kit's: pixels a side and pixels in all.
constexpr double kMaxDimension = BBitmap::kMaxDimension;
constexpr double kMaxPixels = double(BBitmap::kMaxPixels);
constexpr unsigned char kWhite = 0xFF;
// IPP's own upper bound for copies.
constexpr uint32 kMaxCopies = 9999;

// A page is encoded on at most this many of the idle cores. The more threads share the
// halftoner's wavefront, the longer each waits on the band above: past four a letter page
// costs markedly more processor time for little less wall time, and four keep pace with the
// rasterizer that feeds the filter, which needs cores of its own.
constexpr int32 kMaxPageThreads = 4;
constexpr size_t kHugePage = size_t(2) << 20;

// Megabytes touched for the first time: in huge pages where the kernel has them, a
// page's first touch takes a few dozen faults instead of tens of thousands.
unsigned char* allocate_page_memory(size_t size)
{
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* data = std::aligned_alloc(kHugePage, rounded);
    if (data != nullptr)
        madvise(data, rounded, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(data);
}

// Starts work on a new thread; false, with nothing started, when no thread can be had.
template <typename Work> bool start_thread(std::thread* thread, Work&& work)
{
    try {
        *thread = std::thread(std::forward<Work>(work));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int32 count_page_threads()
{
    return std::clamp<int32>(count_idle_cores(), 1, kMaxPageThreads);
}

std::string describe(status_t status)
{
    return std::string(strstatus(status));
}

} // namespace

RasterFilter::RasterFilter(BDataIO* input, BDataIO* output, const FilterJob& job)
    : fReader(input), fOutput(output), fJob(job)
{
    fJob.copies = std::clamp(fJob.copies, 1, int(kMaxCopies));
    BMallocIO initialisation;
    BJCCommandWriter writer(&initialisation);
    writer.InitPrinter(uint32(fJob.resolution), uint32(fJob.resolution));
    const auto* bytes = static_cast<const unsigned char*>(initialisation.Buffer());
    fInitialisation.assign(bytes, bytes + initialisation.BufferLength());
    if (writer.InitCheck() != B_OK)
        Fail(writer.InitCheck(), "out of memory");
}

RasterFilter::~RasterFilter()
{
    if (fReading.joinable())
        fReading.join();
    if (fKeptFd >= 0)
        close(fKeptFd);
}

status_t RasterFilter::Fail(status_t status, const std::string& problem)
{
    if (fStatus == B_OK) {
        fStatus = status;
        fProblem = problem;
    }
    return fStatus;
}

bool RasterFilter::Cancelled() const
{
    return fJob.cancelled != nullptr && fJob.cancelled->load();
}

int RasterFilter::SheetsOfLastPage() const
{
    return fJob.collation == Collation::kCollated ? 1 : fJob.copies;
}

status_t RasterFilter::CheckPage(const RasterHeader& header, std::string* problem) const
{
    const bool gray = header.colorSpace == kRasterGray || header.colorSpace == kRasterSGray;
    if (!gray || header.bitsPerColor != 8 || header.bitsPerPixel != 8) {
        *problem = "The raster is not 8-bit gray (colour space " +
                   std::to_string(header.colorSpace) + ", " + std::to_string(header.bitsPerPixel) +
                   " bits a pixel): use the queue's PPD";
        return B_NOT_SUPPORTED;
    }
    // A row is read straight into its place on the sheet, one byte a pixel: the reader holds
    // a row to its pixels' whole bytes, and a row of any other length never reaches the page.
    if (header.bytesPerLine != header.width) {
        *problem = "The raster is damaged: its rows are " + std::to_string(header.bytesPerLine) +
                   " bytes for " + std::to_string(header.width) + " pixels";
        return B_BAD_DATA;
    }
    const uint32 resolution = uint32(fJob.resolution);
    if (header.hwResolution[0] != resolution || header.hwResolution[1] != resolution) {
        *problem = "The raster is at " + std::to_string(header.hwResolution[0]) + "x" +
                   std::to_string(header.hwResolution[1]) + " dpi; this printer prints at " +
                   std::to_string(resolution) + " dpi only";
        return B_NOT_SUPPORTED;
    }
    return B_OK;
}

void RasterFilter::TakeCopies(const RasterHeader& header)
{
    if (header.numCopies > 0)
        fJob.copies = int(std::min<uint32>(header.numCopies, kMaxCopies));
    if (header.collate != 0)
        fJob.collation = Collation::kCollated;
}

// The page bitmap is the whole sheet, as the driver draws it: W and H are the sheet's size
// in dots rounded up, and the bitmap holds W + 1 by H + 1 pixels. CUPS cropped the raster to
// the imageable area, which starts imagingBox[0] from the left and imagingBox[3] from the
// bottom edge.
status_t RasterFilter::PlacePage(RasterPage* page) const
{
    const RasterHeader& header = page->header;
    const float scale = float(double(fJob.resolution) / kPointsPerInch);
    const double sheetWidth = header.pageSize[0] > 0 ? header.pageSize[0] : 0;
    const double sheetHeight = header.pageSize[1] > 0 ? header.pageSize[1] : 0;
    double left = 0, top = 0;
    if (header.imagingBox[2] > header.imagingBox[0] &&
        header.imagingBox[3] > header.imagingBox[1]) {
        left = std::max(0.0, std::round(double(header.imagingBox[0]) * scale));
        top = std::max(0.0, std::round((sheetHeight - double(header.imagingBox[3])) * scale));
    }
    double width = std::ceil(double(float(sheetWidth) * scale));
    double height = std::ceil(double(float(sheetHeight) * scale));
    width = std::max(width, left + header.width);
    height = std::max(height, top + header.height);
    if (!std::isfinite(width) || !std::isfinite(height) || width + 1 > kMaxDimension ||
        height + 1 > kMaxDimension || (width + 1) * (height + 1) > kMaxPixels) {
        page->problem = "The page is too large: " + std::to_string(int64(width)) + " by " +
                        std::to_string(int64(height)) + " dots";
        return B_BAD_DATA;
    }
    page->width = int32(width);
    page->height = int32(height);
    page->placement = {int32(left), int32(top), header.width, header.height};
    return B_OK;
}

// The raster's rows, as they come, straight into their place on the sheet, and the sheet
// around them white, row by row: every byte of the page is written once.
status_t RasterFilter::ReadRows(RasterPage* page)
{
    const size_t bytesPerRow = size_t(page->width) + 1;
    const size_t bytes = bytesPerRow * (size_t(page->height) + 1);
    if (bytes > page->capacity) {
        page->pixels.reset(allocate_page_memory(bytes));
        page->capacity = page->pixels ? bytes : 0;
        if (!page->pixels) {
            page->problem = "Out of memory for the page";
            return B_NO_MEMORY;
        }
    }
    const Placement& placement = page->placement;
    const size_t left = size_t(placement.left);
    const size_t right = bytesPerRow - left - placement.width;
    for (int32 y = 0; y <= page->height; y++) {
        unsigned char* row = page->pixels.get() + size_t(y) * bytesPerRow;
        const int32 rasterRow = y - placement.top;
        if (rasterRow < 0 || uint32(rasterRow) >= placement.height) {
            std::memset(row, kWhite, bytesPerRow);
            continue;
        }
        std::memset(row, kWhite, left);
        if (fReader.ReadRow(row + left) != B_OK) {
            page->problem = "The raster is damaged: " + fReader.Problem();
            return fReader.InitCheck();
        }
        std::memset(row + left + placement.width, kWhite, right);
        if (Cancelled()) {
            page->problem = "The job was cancelled";
            return B_CANCELED;
        }
    }
    return B_OK;
}

// Only a page that can be printed is read: its header says how much memory its rows take.
void RasterFilter::ReadPage(RasterPage* page)
{
    page->problem.clear();
    page->status = fReader.NextPage(&page->header);
    if (page->status != B_OK && page->status != RasterReader::kNoMorePages)
        page->problem = "The raster is damaged: " + fReader.Problem();
    if (page->status == B_OK)
        page->status = CheckPage(page->header, &page->problem);
    if (page->status == B_OK)
        page->status = PlacePage(page);
    if (page->status == B_OK)
        page->status = ReadRows(page);
}

void RasterFilter::StartReading()
{
    fReadStarted = true;
    if (!start_thread(&fReading, [this] { ReadPage(&fNextPage); }))
        ReadPage(&fNextPage);
}

void RasterFilter::FinishReading()
{
    if (!fReadStarted)
        StartReading();
    if (fReading.joinable())
        fReading.join();
    fReadStarted = false;
}

status_t RasterFilter::EncodePage(const RasterPage& page, BMallocIO* bytes)
{
    const PixelBuffer pixels{page.pixels.get(), page.width + 1, page.width, page.height,
                             PixelLayout::kGray8};
    PageEncoder encoder(pixels);
    const status_t status = encoder.Encode(count_page_threads());
    if (status != B_OK)
        return Fail(status, "Out of memory for encoding the page");
    BJCCommandWriter writer(bytes);
    encoder.WritePage(writer);
    if (writer.InitCheck() != B_OK)
        return Fail(writer.InitCheck(), "Out of memory for the page's commands");
    return B_OK;
}

status_t RasterFilter::Send(const void* data, size_t size)
{
    const status_t status = fOutput->WriteExactly(data, size);
    if (status != B_OK)
        return Fail(status, "The printer's output cannot be written: the backend stopped taking "
                            "it (" +
                                describe(status) + ")");
    return B_OK;
}

status_t RasterFilter::KeepForLaterCopies(const BMallocIO& bytes)
{
    if (fKeptFd < 0) {
        const char* directory = std::getenv("TMPDIR");
        std::string path =
            std::string(directory != nullptr ? directory : "/tmp") + "/rastertostipple-XXXXXX";
        fKeptFd = mkostemp(path.data(), O_CLOEXEC);
        if (fKeptFd < 0)
            return Fail(status_from_errno(errno),
                        "No temporary file for the collated copies in " + path);
        unlink(path.c_str());
    }
    const char* data = static_cast<const char*>(bytes.Buffer());
    size_t left = bytes.BufferLength();
    while (left > 0) {
        const ssize_t written = write(fKeptFd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return Fail(written < 0 ? status_from_errno(errno) : B_IO_ERROR,
                        "The temporary file of the collated copies cannot be written");
        data += written;
        left -= size_t(written);
    }
    return B_OK;
}

status_t RasterFilter::PrintNextPage()
{
    if (fStatus != B_OK)
        return fStatus;
    if (Cancelled())
        return Fail(B_CANCELED, "The job was cancelled");
    FinishReading();
    std::swap(fPage, fNextPage);
    if (fPage.status == RasterReader::kNoMorePages)
        return fPage.status;
    if (fPage.status != B_OK)
        return Fail(fPage.status, fPage.problem);
    if (fPages == 0)
        TakeCopies(fPage.header);
    StartReading();

    BMallocIO bytes;
    if (EncodePage(fPage, &bytes) != B_OK)
        return fStatus;
    if (Cancelled())
        return Fail(B_CANCELED, "The job was cancelled");
    const bool collated = fJob.collation == Collation::kCollated && fJob.copies > 1;
    if (collated && KeepForLaterCopies(bytes) != B_OK)
        return fStatus;
    const int repeats = collated ? 1 : fJob.copies;
    for (int copy = 0; copy < repeats; copy++) {
        if (fPages == 0 && copy == 0 &&
            Send(fInitialisation.data(), fInitialisation.size()) != B_OK)
            return fStatus;
        if (Send(bytes.Buffer(), bytes.BufferLength()) != B_OK)
            return fStatus;
    }
    fPages++;
    return B_OK;
}

status_t RasterFilter::Finish()
{
    if (fStatus != B_OK || fKeptFd < 0 || fPages == 0)
        return fStatus;
    char buffer[64 * 1024];
    for (int copy = 1; copy < fJob.copies; copy++) {
        if (Cancelled())
            return Fail(B_CANCELED, "The job was cancelled");
        if (lseek(fKeptFd, 0, SEEK_SET) != 0)
            return Fail(status_from_errno(errno), "The collated copies cannot be read back");
        if (Send(fInitialisation.data(), fInitialisation.size()) != B_OK)
            return fStatus;
        ssize_t count;
        while ((count = read(fKeptFd, buffer, sizeof(buffer))) != 0) {
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return Fail(status_from_errno(errno), "The collated copies cannot be read back");
            if (Send(buffer, size_t(count)) != B_OK)
                return fStatus;
        }
    }
    return B_OK;
}
