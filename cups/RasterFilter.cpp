#include "cups/RasterFilter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <new>
#include <thread>
#include <utility>

#include <FindDirectory.h>

#include "catalog/PrintChoices.h"
#include "pipeline/CartridgeChoice.h"

namespace
{

constexpr double kPointsPerInch = 72;
// IPP's own upper bound for copies.
constexpr uint32 kMaxCopies = 9999;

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

// A sheet larger than the kit's largest bitmap.
status_t too_large(double width, double height, std::string* problem)
{
    *problem = "The page is too large: " + std::to_string(int64(width)) + " by " +
               std::to_string(int64(height)) + " dots";
    return B_BAD_DATA;
}

// "360" or "720x360", as a resolution is named.
std::string resolution_name(uint32 xres, uint32 yres)
{
    return xres == yres ? std::to_string(xres) : std::to_string(xres) + "x" + std::to_string(yres);
}

std::string describe(status_t status)
{
    return std::string(strstatus(status));
}

bool is_rgb(const RasterHeader& header)
{
    return header.colorSpace == kRasterRGB || header.colorSpace == kRasterSRGB;
}

PrintMode print_mode_of(const FilterJob& job, const RasterHeader& firstPage)
{
    const PrintResolution resolution{"", job.xres, job.yres};
    const MediaType* media = find_media_type(job.mediaType, job.media);
    const PrintQuality* quality = find_print_quality(job.quality);
    if (media == &job.media.front())
        media = nullptr;
    if (quality == &bjc_print_qualities().front())
        quality = nullptr;
    PrintMode mode = print_mode_for(resolution, media, quality);
    if (is_rgb(firstPage))
        print_in_color(&mode, ColorPrinting{ink_set_of(job.inks)}, media);
    return mode;
}

// The cartridge the job names, into its mode: B_NOT_SUPPORTED, with *problem, for one no
// model takes and for a colour job on the black cartridge.
status_t print_with_job_cartridge(const FilterJob& job, PrintMode* mode, std::string* problem)
{
    if (job.cartridge.empty())
        return B_OK;
    const Cartridge* cartridge = nullptr;
    if (choose_cartridge(nullptr, job.cartridge,
                         mode->color ? ColorMode::kColor : ColorMode::kMonochrome, &cartridge,
                         problem) != B_OK) {
        (*problem)[0] = char(std::toupper(static_cast<unsigned char>((*problem)[0])));
        return B_NOT_SUPPORTED;
    }
    const MediaType* media = find_media_type(job.mediaType, job.media);
    print_with_cartridge(mode, *cartridge, ink_set_of(job.inks),
                         media == &job.media.front() ? nullptr : media);
    return B_OK;
}

} // namespace

RasterFilter::RasterFilter(BDataIO* input, BDataIO* output, const FilterJob& job)
    : fReader(input), fOutput(output), fJob(job)
{
    fJob.copies = std::clamp(fJob.copies, 1, int(kMaxCopies));
}

RasterFilter::~RasterFilter()
{
    if (fReading.joinable())
        fReading.join();
}

status_t RasterFilter::Fail(status_t status, const std::string& problem)
{
    if (fStatus == B_OK) {
        fStatus = status;
        fProblem = problem;
    }
    return fStatus;
}

// Why the job writer stopped, in the words of the ERROR: line.
status_t RasterFilter::WriterFailed()
{
    const status_t status = fWriter->InitCheck();
    switch (fWriter->WhatFailed()) {
    case JobWriter::Failure::kNone:
        return B_OK;
    case JobWriter::Failure::kEncoding:
        return Fail(status, "Out of memory for encoding the page");
    case JobWriter::Failure::kOutput:
        return Fail(status, "The printer's output cannot be written: the backend stopped taking "
                            "it (" +
                                describe(status) + ")");
    case JobWriter::Failure::kTemporaryFile:
        return Fail(status,
                    "No temporary file for the collated copies in " + temporary_directory());
    case JobWriter::Failure::kKeepingPages:
        return Fail(status, "The temporary file of the collated copies cannot be written");
    case JobWriter::Failure::kReadingPages:
        return Fail(status, "The collated copies cannot be read back");
    case JobWriter::Failure::kCancelled:
        return Fail(status, "The job was cancelled");
    }
    return Fail(status, describe(status));
}

int RasterFilter::CopiesReplayed() const
{
    if (!fWriter)
        return 0;
    return fWriter->CopyCollation() == Collation::kCollated ? fWriter->Copies() - 1 : 0;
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
    const uint32 colours = is_rgb(header) ? 3 : 1;
    if ((!gray && !is_rgb(header)) || header.bitsPerColor != 8 ||
        header.bitsPerPixel != 8 * colours) {
        *problem = "The raster is not 8-bit gray or RGB (colour space " +
                   std::to_string(header.colorSpace) + ", " + std::to_string(header.bitsPerPixel) +
                   " bits a pixel): use the queue's PPD";
        return B_NOT_SUPPORTED;
    }
    if (is_rgb(header) && fJob.inks == ModelInks::kBlackOnly) {
        *problem = "The raster is RGB, and this printer prints black only: use the queue's PPD";
        return B_NOT_SUPPORTED;
    }
    // A gray row is read straight into its place on the sheet, one byte a pixel, an RGB row
    // through a row of its own: the reader holds a row to its pixels' whole bytes, and a row
    // of any other length never reaches the page.
    if (uint64(header.bytesPerLine) != uint64(header.width) * colours) {
        *problem = "The raster is damaged: its rows are " + std::to_string(header.bytesPerLine) +
                   " bytes for " + std::to_string(header.width) + " pixels";
        return B_BAD_DATA;
    }
    if (header.hwResolution[0] != fJob.xres || header.hwResolution[1] != fJob.yres) {
        *problem = "The raster is at " + std::to_string(header.hwResolution[0]) + "x" +
                   std::to_string(header.hwResolution[1]) + " dpi; this printer prints at " +
                   resolution_name(fJob.xres, fJob.yres) + " dpi only";
        return B_NOT_SUPPORTED;
    }
    return B_OK;
}

status_t RasterFilter::StartJob(const RasterHeader& header)
{
    if (!fJob.mediaType.empty() && find_media_type(fJob.mediaType, fJob.media) == nullptr)
        return Fail(B_NOT_SUPPORTED,
                    "This printer takes no media type \"" + fJob.mediaType +
                        "\"; its media types are: " + media_type_names(fJob.media));
    PrintMode mode = print_mode_of(fJob, header);
    if (std::string problem; print_with_job_cartridge(fJob, &mode, &problem) != B_OK)
        return Fail(B_NOT_SUPPORTED, problem);
    fWriter = std::make_unique<JobWriter>(fOutput, mode, EncodingThreads::kBesideARasterizer);
    if (fWriter->InitCheck() != B_OK)
        return Fail(fWriter->InitCheck(), "Out of memory for the job");
    if (header.numCopies > 0)
        fJob.copies = int(std::min<uint32>(header.numCopies, kMaxCopies));
    if (header.collate != 0)
        fJob.collation = Collation::kCollated;
    fWriter->SetCopies(fJob.copies, fJob.collation);
    return B_OK;
}

// The page bitmap is the whole sheet, as the driver draws it: W and H are the sheet's size
// in dots rounded up, across at the job's horizontal resolution and down at its vertical
// one, and the bitmap holds W + 1 by H + 1 pixels. CUPS cropped the raster to the imageable
// area, which starts imagingBox[0] from the left and imagingBox[3] from the bottom edge.
status_t RasterFilter::PlacePage(IncomingPage* page) const
{
    const RasterHeader& header = page->header;
    const float xscale = float(double(fJob.xres) / kPointsPerInch);
    const float yscale = float(double(fJob.yres) / kPointsPerInch);
    const double sheetWidth = header.pageSize[0] > 0 ? header.pageSize[0] : 0;
    const double sheetHeight = header.pageSize[1] > 0 ? header.pageSize[1] : 0;
    double left = 0, top = 0;
    if (header.imagingBox[2] > header.imagingBox[0] &&
        header.imagingBox[3] > header.imagingBox[1]) {
        left = std::max(0.0, std::round(double(header.imagingBox[0]) * xscale));
        top = std::max(0.0, std::round((sheetHeight - double(header.imagingBox[3])) * yscale));
    }
    double width = std::ceil(double(float(sheetWidth) * xscale));
    double height = std::ceil(double(float(sheetHeight) * yscale));
    width = std::max(width, left + header.width);
    height = std::max(height, top + header.height);
    if (!std::isfinite(width) || !std::isfinite(height) || width > INT32_MAX || height > INT32_MAX)
        return too_large(width, height, &page->problem);
    page->width = int32(width);
    page->height = int32(height);
    page->placement = {int32(left), int32(top), header.width, header.height};
    return B_OK;
}

// The raster's rows, as they come, straight into their place on the sheet, and the sheet
// around them white, row by row: every byte of the page is written once.
status_t RasterFilter::ReadRows(IncomingPage* page)
{
    const bool rgb = is_rgb(page->header);
    const PixelLayout layout = rgb ? PixelLayout::kBGRX32 : PixelLayout::kGray8;
    switch (page->sheet.Start(page->width, page->height, layout)) {
    case B_OK:
        break;
    case B_NO_MEMORY:
        page->problem = "Out of memory for the page";
        return B_NO_MEMORY;
    default:
        return too_large(page->width, page->height, &page->problem);
    }
    const Placement& placement = page->placement;
    if (rgb) {
        try {
            page->rgbRow.resize(page->header.bytesPerLine);
        } catch (const std::bad_alloc&) {
            page->problem = "Out of memory for the page";
            return B_NO_MEMORY;
        }
    }
    for (uint32 r = 0; r < placement.height; r++) {
        const int32 y = placement.top + int32(r);
        unsigned char* pixels =
            rgb ? page->rgbRow.data()
                : page->sheet.PlaceRow(y, placement.left, int32(placement.width));
        if (fReader.ReadRow(pixels) != B_OK) {
            page->problem = "The raster is damaged: " + fReader.Problem();
            return fReader.InitCheck();
        }
        if (rgb)
            page->sheet.PlaceRgbRow(y, placement.left, int32(placement.width), pixels);
        if (Cancelled()) {
            page->problem = "The job was cancelled";
            return B_CANCELED;
        }
    }
    page->pixels = page->sheet.Finish();
    return B_OK;
}

// Only a page that can be printed is read: its header says how much memory its rows take.
void RasterFilter::ReadPage(IncomingPage* page)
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
    if (fPages == 0 && StartJob(fPage.header) != B_OK)
        return fStatus;
    StartReading();

    if (fWriter->SendPage(fPage.pixels, [this] { return Cancelled(); }) != B_OK)
        return WriterFailed();
    fPages++;
    return B_OK;
}

status_t RasterFilter::Finish()
{
    if (fStatus != B_OK)
        return fStatus;
    if (fWriter && fWriter->Finish([this] { return Cancelled(); }, [] {}) != B_OK)
        return WriterFailed();
    return B_OK;
}
