#pragma once

#include <memory>

#include <SupportDefs.h>

#include "ColorSeparation.h"
#include "PixelBuffer.h"

class BJCCommandWriter;
class ScanLinePacker;

// A page on its way to a colour printer: Encode separates the page into its ink planes a
// band of rows at a time as the halftone wavefront reaches it, halftones each plane by error
// diffusion on several threads (the same dots whatever their number) and packs and
// compresses every row of every plane; WritePage then sends the rows in order.
class ColorPageEncoder
{
public:
    // What Encode leaves in the page's pixels: what they were, or, on a 32-bit page, the
    // dots, each ink over white, for a preview.
    enum class PageAfterwards { kAsItWas, kDots };

    ColorPageEncoder(const PixelBuffer& page, const ColorPrinting& printing,
                     PageAfterwards afterwards = PageAfterwards::kAsItWas);
    ~ColorPageEncoder();
    ColorPageEncoder(const ColorPageEncoder&) = delete;
    ColorPageEncoder& operator=(const ColorPageEncoder&) = delete;

    // B_NO_MEMORY when a buffer of the page cannot be had.
    status_t Encode(int threadCount);

    // After a successful Encode: ESC ( b 01, CR, and for each row with ink one raster line
    // per inked plane in plane order, each followed by CR, with paper advances over the
    // blank rows, the final advance, FF.
    void WritePage(BJCCommandWriter& writer) const;

private:
    class Bands;
    struct Worker;

    status_t AllocateBuffers(int threadCount);
    uint32 SeparateBand(int32 first, int32 count, int worker, PixelBuffer* planes);
    void BandHalftoned(int32 first, int32 count, int worker, const PixelBuffer* planes);
    void ShowDots(int32 y, const unsigned char* const* planes) const;
    const unsigned char* Line(int plane, int32 y) const;

    PixelBuffer fPage;
    ColorSeparation fSeparation;
    PageAfterwards fAfterwards;
    int32 fRows;
    int32 fBandRowBytes = 0;
    int fLineCapacity = 0;
    std::unique_ptr<Worker[]> fWorkers;
    std::unique_ptr<unsigned char[]> fLines;
    std::unique_ptr<int[]> fLineLengths;
};
