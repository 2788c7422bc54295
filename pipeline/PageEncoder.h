#pragma once

#include <functional>
#include <memory>

#include <SupportDefs.h>

#include "PixelBuffer.h"

class BJCCommandWriter;
class ScanLinePacker;

// One page on its way to the printer: Encode halftones the page in place and packs and
// compresses every row while the halftone wavefront moves on, on several threads; WritePage
// then sends the rows in order. Nothing is written until the whole page is encoded.
class PageEncoder
{
public:
    explicit PageEncoder(const PixelBuffer& page);
    ~PageEncoder();
    PageEncoder(const PageEncoder&) = delete;
    PageEncoder& operator=(const PageEncoder&) = delete;

    // B_NO_MEMORY when a buffer of the page cannot be had; the page is then untouched.
    status_t Encode(int threadCount);

    // After a successful Encode, the page that follows the printer's initialisation: ESC ( b 01,
    // CR, a raster line for every row with black with paper advances over the blank rows, the final
    // advance, FF.
    void WritePage(BJCCommandWriter& writer) const;

    // After a successful Encode, the dots of every row the printer gets, in order, before
    // compression: row(y, packed) with the ceil(W / 8) bytes of row y, the leftmost dot in the
    // high bit of the first byte. Stops at the first result of row that is not B_OK and
    // returns it; B_NO_MEMORY when the scratch line cannot be had.
    using PackedRow = std::function<status_t(int32 y, const unsigned char* packed)>;
    status_t ForEachPackedRow(const PackedRow& row) const;

private:
    class RowSink;

    void RowHalftoned(int32 y, int worker);
    status_t AllocateBuffers(int threadCount);

    PixelBuffer fPage;
    int32 fRows;
    int fLineCapacity = 0;
    std::unique_ptr<unsigned char[]> fLines;
    std::unique_ptr<int[]> fLineLengths;
    std::unique_ptr<std::unique_ptr<ScanLinePacker>[]> fPackers;
};
