#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <cups/raster.h>

#include <Errors.h>

#include "DocumentFormat.h"
#include "RasterPage.h"

namespace
{

constexpr Margins kMargins{10, 9, 10, 20};
constexpr int kResolution = 360;
// Pages with more source bytes or sheet dots than this are checked and started but not
// fed: their lines tell nothing more and only slow the search down.
constexpr uint64 kMaxFedBytes = 1 << 18;

// A page header as PAPPL hands it over, then the bytes of a line, given for every line of
// the page. Every refusal says why; a page fed whole finishes.
void FuzzRasterPage(std::span<const uint8> input)
{
    cups_page_header2_t header;
    if (input.size() < sizeof header)
        return;
    memcpy(&header, input.data(), sizeof header);
    const std::span<const uint8> lines = input.subspan(sizeof header);
    // One page for every input, as a job keeps one for all its pages.
    static RasterPage page(kMargins, kResolution, kResolution);
    if (page.Check(header) != B_OK || page.Start(header) != B_OK) {
        if (page.Problem().empty())
            __builtin_trap();
        return;
    }
    const uint32 bytes = header.cupsBytesPerLine;
    const uint64 sheetDots = uint64(bytes) * kResolution / header.HWResolution[0] *
                             header.cupsHeight * kResolution / header.HWResolution[1];
    if (uint64(bytes) * header.cupsHeight > kMaxFedBytes || sheetDots > kMaxFedBytes)
        return;
    std::vector<unsigned char> line(bytes, 0xFF);
    memcpy(line.data(), lines.data(), std::min<size_t>(bytes, lines.size()));
    for (uint32 y = 0; y < header.cupsHeight; y++)
        page.WriteLine(y, line.data());
    PixelBuffer pixels;
    if (page.Finish(&pixels) != B_OK || pixels.columns <= 0 || pixels.rows <= 0)
        __builtin_trap();
}

// A document's format told from its first bytes, and the document checked against each
// format a job may give: every document gets a format, and one is printed only as the type
// its bytes show.
void FuzzDispatch(std::span<const uint8> input)
{
    if (DocumentFormat::Detect(input.first(std::min<size_t>(input.size(), 1024))) == nullptr)
        __builtin_trap();
    const DocumentType content = sniff_document_type(input);
    const char* formats[] = {DocumentFormat::kPdf,
                             DocumentFormat::kPng,
                             DocumentFormat::kJpeg,
                             DocumentFormat::kText,
                             DocumentFormat::kUnknown,
                             "image/gif",
                             nullptr};
    for (const char* format : formats) {
        DocumentType type = DocumentType::Unknown;
        std::string problem;
        const status_t status = DocumentFormat::Check(format, content, &type, &problem);
        const bool printable = status == B_OK && type == content &&
                               content != DocumentType::Unknown && content != DocumentType::Spool;
        if (status == B_OK ? !printable : problem.empty())
            __builtin_trap();
    }
}

} // namespace

// The first byte chooses the part: the raster page PAPPL's raster callbacks fill, or the
// dispatch of a document to the filter that prints it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const uint8> input(data + 1, size - 1);
    if (data[0] & 1)
        FuzzRasterPage(input);
    else
        FuzzDispatch(input);
    return 0;
}
