/*
 * Turns a page into packed raster lines, one for each row and ink plane, and later writes them out
 * as printer commands. Encode allocates the buffers and runs the halftoner, which calls back
 * through Bands: SeparateBand fills a worker's planes, and BandHalftoned packs those planes once
 * they hold dots. Both calls for a band must carry the same worker number, since the worker
 * remembers in between which planes have no ink. WritePage needs only the packed lines and their
 * lengths, where a length of 0 means nothing to print.
 */
#include "ColorPageEncoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "BJCCommandWriter.h"
#include "ScanLinePacker.h"
#include "private/Halftoner.h"

namespace
{

constexpr unsigned char kWhite = 0xFF;
constexpr uint32 kAllPlanes = (1u << kInkPlaneCount) - 1;
static_assert(kInkPlaneCount <= Halftoner::kMaxPlanes);
constexpr int32 kRowAlignment = 64;

} // namespace

// What a thread keeps of the band it works on: each plane's rows, its packer, and the planes
// the band leaves without ink.
struct ColorPageEncoder::Worker {
    std::unique_ptr<unsigned char[]> rows;
    std::unique_ptr<ScanLinePacker> packer;
    uint32 whitePlanes = 0;
};

// Makes each band's planes for the halftoner and packs them once they are halftoned.
class ColorPageEncoder::Bands : public Halftoner::BandSource
{
public:
    explicit Bands(ColorPageEncoder& encoder) : fEncoder(encoder) {}

    uint32 MakeBand(int32 first, int32 count, int worker, PixelBuffer* planes) override
    {
        return fEncoder.SeparateBand(first, count, worker, planes);
    }

    void BandHalftoned(int32 first, int32 count, int worker, const PixelBuffer* planes) override
    {
        fEncoder.BandHalftoned(first, count, worker, planes);
    }

private:
    ColorPageEncoder& fEncoder;
};

ColorPageEncoder::ColorPageEncoder(const PixelBuffer& page, const ColorPrinting& printing,
                                   PageAfterwards afterwards)
    : fPage(page), fSeparation(printing), fAfterwards(afterwards), fRows(page.ProcessedRows())
{
}

ColorPageEncoder::~ColorPageEncoder() = default;

status_t ColorPageEncoder::AllocateBuffers(int threadCount)
{
    // Rounds the row up to a multiple of 64: for 100 columns, 163 / 64 is 2, which gives 128
    // bytes.
    fBandRowBytes = (fPage.columns + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const size_t bandBytes =
        size_t(fBandRowBytes) * size_t(Halftoner::kBandRows) * size_t(kInkPlaneCount);
    fWorkers.reset(new (std::nothrow) Worker[size_t(threadCount)]);
    if (!fWorkers)
        return B_NO_MEMORY;
    for (int i = 0; i < threadCount; ++i) {
        Worker& worker = fWorkers[size_t(i)];
        worker.rows.reset(new (std::nothrow) unsigned char[bandBytes]);
        worker.packer.reset(new (std::nothrow)
                                ScanLinePacker(fPage.columns - 1, PixelLayout::kGray8));
        if (!worker.rows || !worker.packer || worker.packer->InitCheck() != B_OK)
            return B_NO_MEMORY;
    }
    // The packers are all built alike, so the first one's bound holds for the others. It exists
    // because Encode asks for at least one thread.
    fLineCapacity = fWorkers[0].packer->MaxLineSize();
    const size_t lines = size_t(fRows) * kInkPlaneCount;
    fLines.reset(new (std::nothrow) unsigned char[lines * size_t(fLineCapacity)]);
    // The lengths must start at zero: BandHalftoned skips planes without ink, and WritePage takes
    // the untouched 0 as blank.
    fLineLengths.reset(new (std::nothrow) int[lines]());
    return fLines && fLineLengths ? B_OK : B_NO_MEMORY;
}

uint32 ColorPageEncoder::SeparateBand(int32 first, int32 count, int worker, PixelBuffer* planes)
{
    Worker& mine = fWorkers[size_t(worker)];
    const size_t planeBytes = size_t(fBandRowBytes) * size_t(Halftoner::kBandRows);
    // The planes lie one after another, each with room for a full band, so their starts stay the
    // same when count is smaller.
    for (int p = 0; p < kInkPlaneCount; ++p)
        planes[p] = {mine.rows.get() + size_t(p) * planeBytes, fBandRowBytes, fPage.columns, count,
                     PixelLayout::kGray8};
    // Starts with every plane's bit set and is ANDed row by row, so a single row with ink clears
    // its plane's blank bit for the whole band.
    ColorSeparation::RowPlanes band{kAllPlanes, kAllPlanes};
    for (int32 r = 0; r < count; ++r) {
        unsigned char* rows[kInkPlaneCount];
        for (int p = 0; p < kInkPlaneCount; ++p)
            rows[p] = planes[p].Row(r);
        const ColorSeparation::RowPlanes row = fSeparation.SeparateRow(
            fPage.Row(first + r), fPage.layout, fPage.ProcessedColumns(), rows);
        band.blank &= row.blank;
        band.bilevel &= row.bilevel;
    }
    mine.whitePlanes = band.blank;
    return band.bilevel;
}

// A plane the band left without ink stays so: a white pixel stays white whatever error is
// carried to it, so its rows are blank without packing them.
void ColorPageEncoder::BandHalftoned(int32 first, int32 count, int worker,
                                     const PixelBuffer* planes)
{
    const Worker& mine = fWorkers[size_t(worker)];
    for (int32 r = 0; r < count; ++r) {
        const int32 y = first + r;
        const unsigned char* rows[kInkPlaneCount];
        for (int p = 0; p < kInkPlaneCount; ++p) {
            rows[p] = planes[p].Row(r);
            // The skip comes after rows[p] is set, because ShowDots reads all four planes. With
            // whitePlanes at binary 0101, black and magenta are skipped and their lengths stay 0.
            if ((mine.whitePlanes >> p & 1) != 0)
                continue;
            // Slots go by row, then by plane: row 10, plane 2 is slot 42. Different rows never
            // share a slot, so threads on different bands can store their lines without a lock.
            const size_t index = size_t(y) * kInkPlaneCount + size_t(p);
            unsigned char* line = fLines.get() + index * size_t(fLineCapacity);
            fLineLengths[index] = mine.packer->BuildScanLine(rows[p], line);
        }
        // The row's pixels may be overwritten only now, after SeparateBand has read them.
        if (fAfterwards == PageAfterwards::kDots && fPage.layout == PixelLayout::kBGRX32)
            ShowDots(y, rows);
    }
}

// Each dot takes its ink's share of white away, black all of it.
void ColorPageEncoder::ShowDots(int32 y, const unsigned char* const* planes) const
{
    unsigned char* pixel = fPage.Row(y);
    for (int32 x = 0; x < fPage.ProcessedColumns(); ++x, pixel += 4) {
        const bool black = planes[int(InkPlane::kBlack)][x] == 0;
        // Blue, green and red: yellow, magenta and cyan take them away.
        pixel[0] = black || planes[int(InkPlane::kYellow)][x] == 0 ? 0 : kWhite;
        pixel[1] = black || planes[int(InkPlane::kMagenta)][x] == 0 ? 0 : kWhite;
        pixel[2] = black || planes[int(InkPlane::kCyan)][x] == 0 ? 0 : kWhite;
    }
}

status_t ColorPageEncoder::Encode(int threadCount)
{
    // At most one thread a row: 8 threads for 3 rows become 3. The inner max keeps the upper bound
    // at 1 for a page without rows, as clamp needs bounds in order.
    const int threads = std::clamp(threadCount, 1, int(std::max<int32>(fRows, 1)));
    status_t status = AllocateBuffers(threads);
    if (status == B_OK) {
        Bands bands(*this);
        Halftoner halftoner(fPage.columns, fPage.rows, kInkPlaneCount, bands);
        status = halftoner.Run(threads);
    }
    // The workers serve only the run, so they go whether it succeeded or not; the lines stay only
    // on success.
    fWorkers.reset();
    if (status != B_OK) {
        fLines.reset();
        fLineLengths.reset();
    }
    return status;
}

const unsigned char* ColorPageEncoder::Line(int plane, int32 y) const
{
    // This must match the slot order in BandHalftoned.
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
        // The row just printed still has to be passed. With ink on rows 0 and 3 of 5, the advances
        // are 3 before row 3 and 2 at the end, together the page's 5 rows.
        advance = 1;
    }
    if (advance != 0)
        writer.AdvancePaper(advance);
    writer.EndPage();
}
