/*
 * Turns one page of pixels into compressed raster lines held in memory, then hands them out in row
 * order. Encode sets up one packer per thread and a fixed-size slot per row; the halftoner's
 * callbacks fill the slots, and WritePage reads them back. ForEachPackedRow ignores the slots and
 * packs the halftoned pixels again.
 */
#include "PageEncoder.h"

#include <algorithm>
#include <new>

#include "BJCCommandWriter.h"
#include "ScanLinePacker.h"
#include "private/Halftoner.h"

// Packs and compresses each row as the halftoner finishes it.
class PageEncoder::RowSink : public Halftoner::RowListener
{
public:
    explicit RowSink(PageEncoder& encoder) : fEncoder(encoder) {}
    void RowHalftoned(int32 y, int worker) override { fEncoder.RowHalftoned(y, worker); }

private:
    PageEncoder& fEncoder;
};

PageEncoder::PageEncoder(const PixelBuffer& page) : fPage(page), fRows(page.ProcessedRows()) {}

PageEncoder::~PageEncoder() = default;

status_t PageEncoder::AllocateBuffers(int threadCount)
{
    fPackers.reset(new (std::nothrow) std::unique_ptr<ScanLinePacker>[size_t(threadCount)]);
    if (!fPackers)
        return B_NO_MEMORY;
    for (int i = 0; i < threadCount; ++i) {
        // The packer's width is one less than the columns, and it reads one pixel fewer still,
        // which matches ProcessedColumns. With 2881 columns the width is 2880, 2879 pixels are
        // read, and a line packs to 360 bytes with a slot of 480.
        fPackers[size_t(i)].reset(new (std::nothrow)
                                      ScanLinePacker(fPage.columns - 1, fPage.layout));
        if (!fPackers[size_t(i)] || fPackers[size_t(i)]->InitCheck() != B_OK)
            return B_NO_MEMORY;
    }
    fLineCapacity = fPackers[0]->MaxLineSize();
    fLines.reset(new (std::nothrow) unsigned char[size_t(fRows) * size_t(fLineCapacity)]);
    fLineLengths.reset(new (std::nothrow) int[size_t(fRows)]());
    return fLines && fLineLengths ? B_OK : B_NO_MEMORY;
}

status_t PageEncoder::Encode(int threadCount)
{
    // At least one thread even for a page with no rows, since AllocateBuffers reads the first
    // packer.
    const int threads = std::clamp(threadCount, 1, int(std::max<int32>(fRows, 1)));
    Halftoner halftoner(fPage);
    status_t status = AllocateBuffers(threads);
    RowSink sink(*this);
    if (status == B_OK)
        status = halftoner.Run(threads, &sink);
    if (status != B_OK) {
        fLines.reset();
        fLineLengths.reset();
    }
    fPackers.reset();
    return status;
}

void PageEncoder::RowHalftoned(int32 y, int worker)
{
    // Callbacks may overlap without a lock as long as concurrent ones differ in both row and
    // worker: each touches its own slot, length and scratch line.
    unsigned char* line = fLines.get() + size_t(y) * size_t(fLineCapacity);
    fLineLengths[size_t(y)] = fPackers[size_t(worker)]->BuildScanLine(fPage.Row(y), line);
}

status_t PageEncoder::ForEachPackedRow(const PackedRow& row) const
{
    // Encode drops its packers when it ends, so this pass needs its own.
    ScanLinePacker packer(fPage.columns - 1, fPage.layout);
    if (packer.InitCheck() != B_OK)
        return B_NO_MEMORY;
    std::unique_ptr<unsigned char[]> packed(
        new (std::nothrow) unsigned char[size_t(packer.PackedLength())]);
    if (!packed)
        return B_NO_MEMORY;
    for (int32 y = 0; y < fRows; ++y) {
        packer.Pack(fPage.Row(y), packed.get());
        if (status_t status = row(y, packed.get()); status != B_OK)
            return status;
    }
    return B_OK;
}

void PageEncoder::WritePage(BJCCommandWriter& writer) const
{
    writer.WritePage(
        fRows, [this](int32 y) { return fLineLengths[size_t(y)] != 0; },
        [this, &writer](int32 y) {
            writer.WriteRasterLine(fLines.get() + size_t(y) * size_t(fLineCapacity),
                                   fLineLengths[size_t(y)]);
        });
}
