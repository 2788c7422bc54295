#include "ColorPageEncoder.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "BJCCommandWriter.h"
#include "ScanLinePacker.h"
#include "private/Halftoner.h"

namespace
{

constexpr unsigned char kWhite = 0xFF;

} // namespace

// Packs and compresses each row of a plane as the halftoner finishes it.
class ColorPageEncoder::PlaneSink : public Halftoner::RowListener
{
public:
    PlaneSink(ColorPageEncoder& encoder, int plane) : fEncoder(encoder), fPlane(plane) {}
    void RowHalftoned(int32 y, int worker) override { fEncoder.RowHalftoned(fPlane, y, worker); }

private:
    ColorPageEncoder& fEncoder;
    int fPlane;
};

ColorPageEncoder::ColorPageEncoder(const PixelBuffer& page, const ColorPrinting& printing,
                                   PageAfterwards afterwards)
    : fPage(page), fSeparation(printing), fAfterwards(afterwards), fRows(page.ProcessedRows())
{
}

ColorPageEncoder::~ColorPageEncoder() = default;

// Each plane is a gray page of the ink's absence: 00 where the plane is full, so that the
// halftoner's black is the plane's dot.
PixelBuffer ColorPageEncoder::Plane(int plane) const
{
    const size_t planeBytes = size_t(fPage.columns) * size_t(fPage.rows);
    return PixelBuffer{fPlanes.get() + size_t(plane) * planeBytes, fPage.columns, fPage.columns,
                       fPage.rows, PixelLayout::kGray8};
}

status_t ColorPageEncoder::AllocateBuffers(int threadCount)
{
    const size_t planeBytes = size_t(fPage.columns) * size_t(fPage.rows);
    fPlanes.reset(new (std::nothrow) unsigned char[planeBytes * kInkPlaneCount]);
    fPackers.reset(new (std::nothrow) std::unique_ptr<ScanLinePacker>[size_t(threadCount)]);
    if (!fPlanes || !fPackers)
        return B_NO_MEMORY;
    for (int i = 0; i < threadCount; ++i) {
        fPackers[size_t(i)].reset(new (std::nothrow)
                                      ScanLinePacker(fPage.columns - 1, PixelLayout::kGray8));
        if (!fPackers[size_t(i)] || fPackers[size_t(i)]->InitCheck() != B_OK)
            return B_NO_MEMORY;
    }
    fLineCapacity = fPackers[0]->MaxLineSize();
    const size_t lines = size_t(fRows) * kInkPlaneCount;
    fLines.reset(new (std::nothrow) unsigned char[lines * size_t(fLineCapacity)]);
    fLineLengths.reset(new (std::nothrow) int[lines]());
    return fLines && fLineLengths ? B_OK : B_NO_MEMORY;
}

void ColorPageEncoder::SeparateRows(int32 from, int32 to) const
{
    const int32 columns = fPage.columns;
    const int32 bytes = bytes_per_pixel(fPage.layout);
    unsigned char* planes[kInkPlaneCount];
    for (int p = 0; p < kInkPlaneCount; ++p)
        planes[p] = Plane(p).bits;
    for (int32 y = from; y < to; ++y) {
        const unsigned char* pixel = fPage.Row(y);
        const size_t start = size_t(y) * size_t(columns);
        for (int32 x = 0; x < columns; ++x, pixel += bytes) {
            uint8 ink[kInkPlaneCount];
            if (bytes == 1)
                fSeparation.Separate(pixel[0], pixel[0], pixel[0], ink);
            else
                fSeparation.Separate(pixel[2], pixel[1], pixel[0], ink);
            for (int p = 0; p < kInkPlaneCount; ++p)
                planes[p][start + size_t(x)] = uint8(kWhite - ink[p]);
        }
    }
}

// Rows are shared out in equal runs; a helper that cannot start leaves its run to this
// thread.
void ColorPageEncoder::Separate(int threadCount)
{
    const int32 rows = fPage.rows;
    const int32 run = (rows + threadCount - 1) / threadCount;
    std::vector<std::thread> helpers;
    int32 from = run;
    for (; from < rows; from += run) {
        try {
            helpers.emplace_back(&ColorPageEncoder::SeparateRows, this, from,
                                 std::min(rows, from + run));
        } catch (const std::exception&) {
            break;
        }
    }
    SeparateRows(0, std::min(rows, run));
    if (from < rows)
        SeparateRows(from, rows);
    for (std::thread& helper : helpers)
        helper.join();
}

status_t ColorPageEncoder::Encode(int threadCount)
{
    const int threads = std::clamp(threadCount, 1, int(std::max<int32>(fRows, 1)));
    status_t status = AllocateBuffers(threads);
    if (status == B_OK)
        Separate(threads);
    for (int p = 0; p < kInkPlaneCount && status == B_OK; ++p) {
        Halftoner halftoner(Plane(p));
        PlaneSink sink(*this, p);
        status = halftoner.Run(threads, &sink);
    }
    fPlanes.reset();
    fPackers.reset();
    if (status != B_OK) {
        fLines.reset();
        fLineLengths.reset();
    }
    return status;
}

void ColorPageEncoder::RowHalftoned(int plane, int32 y, int worker)
{
    const size_t index = size_t(y) * kInkPlaneCount + size_t(plane);
    unsigned char* line = fLines.get() + index * size_t(fLineCapacity);
    fLineLengths[index] = fPackers[size_t(worker)]->BuildScanLine(Plane(plane).Row(y), line);
    if (plane == kInkPlaneCount - 1 && fAfterwards == PageAfterwards::kDots &&
        fPage.layout == PixelLayout::kBGRX32)
        ShowDots(y);
}

// Every plane of row y is final once the last one is: each dot takes its ink's share of
// white away, black all of it.
void ColorPageEncoder::ShowDots(int32 y) const
{
    unsigned char* pixel = fPage.Row(y);
    const size_t start = size_t(y) * size_t(fPage.columns);
    const unsigned char* planes[kInkPlaneCount];
    for (int p = 0; p < kInkPlaneCount; ++p)
        planes[p] = Plane(p).bits + start;
    for (int32 x = 0; x < fPage.ProcessedColumns(); ++x, pixel += 4) {
        const bool black = planes[int(InkPlane::kBlack)][x] == 0;
        // Blue, green and red: yellow, magenta and cyan take them away.
        pixel[0] = black || planes[int(InkPlane::kYellow)][x] == 0 ? 0 : kWhite;
        pixel[1] = black || planes[int(InkPlane::kMagenta)][x] == 0 ? 0 : kWhite;
        pixel[2] = black || planes[int(InkPlane::kCyan)][x] == 0 ? 0 : kWhite;
    }
}

const unsigned char* ColorPageEncoder::Line(int plane, int32 y) const
{
    return fLines.get() + (size_t(y) * kInkPlaneCount + size_t(plane)) * size_t(fLineCapacity);
}

void ColorPageEncoder::WritePage(BJCCommandWriter& writer) const
{
    static constexpr unsigned char kPageStart = 0x01;
    // ESC ( b 01
    writer.WriteCommand('b', 1, &kPageStart);
    writer.BeginPage();
    // The paper moves only by advances, one more than the blank rows between two rows.
    int advance = 0;
    for (int32 y = 0; y < fRows; ++y) {
        const int* lengths = fLineLengths.get() + size_t(y) * kInkPlaneCount;
        if (std::all_of(lengths, lengths + kInkPlaneCount,
                        [](int length) { return length == 0; })) {
            ++advance;
            continue;
        }
        if (advance != 0)
            writer.AdvancePaper(advance);
        for (int p = 0; p < kInkPlaneCount; ++p)
            if (lengths[p] != 0)
                writer.WriteRasterLine(kInkPlaneLetters[p], Line(p, y), lengths[p]);
        advance = 1;
    }
    if (advance != 0)
        writer.AdvancePaper(advance);
    writer.EndPage();
}
