#pragma once

#include <memory>

#include <SupportDefs.h>

#include "ColorSeparation.h"
#include "PixelBuffer.h"

class BJCCommandWriter;
class ScanLinePacker;

// A page on its way to a colour printer: Encode separates the page into its ink planes,
// halftones each plane by error diffusion on several threads (the same dots whatever their
// number) and packs and compresses every row of every plane; WritePage then sends the rows
// in order.
class ColorPageEncoder
{
public:
    // What Encode leaves in the page's pixels: what they were, or, on a 32-bit page, the
    // dots, each ink over white, for a preview (a pass more over the page).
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
    class PlaneSink;

    status_t AllocateBuffers(int threadCount);
    void Separate(int threadCount);
    void SeparateRows(int32 from, int32 to) const;
    PixelBuffer Plane(int plane) const;
    void RowHalftoned(int plane, int32 y, int worker);
    void ShowDots(int32 y) const;
    const unsigned char* Line(int plane, int32 y) const;

    PixelBuffer fPage;
    ColorSeparation fSeparation;
    PageAfterwards fAfterwards;
    int32 fRows;
    int fLineCapacity = 0;
    std::unique_ptr<unsigned char[]> fPlanes;
    std::unique_ptr<unsigned char[]> fLines;
    std::unique_ptr<int[]> fLineLengths;
    std::unique_ptr<std::unique_ptr<ScanLinePacker>[]> fPackers;
};
