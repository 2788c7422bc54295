#pragma once

#include <memory>

#include <SupportDefs.h>

#include "PixelBuffer.h"

// Turns rows of a halftoned page into compressed raster lines. A pixel whose first byte (blue
// on a 32-bit page, the gray byte on a gray one) is 00 is a black dot, a 1 bit; the leftmost
// pixel of a byte is its high bit. Of a row of width W only the first W - 1 pixels are read;
// the line is ceil(W / 8) bytes.
class ScanLinePacker
{
public:
    ScanLinePacker(int width, PixelLayout layout);

    // B_NO_MEMORY when the scratch line could not be had.
    status_t InitCheck() const { return fScratch ? B_OK : B_NO_MEMORY; }
    int PackedLength() const { return fPackedLength; }
    // Room a compressed line may need.
    int MaxLineSize() const;

    // Packs the row into packed (PackedLength() bytes) and tells whether any dot is black.
    bool Pack(const unsigned char* row, unsigned char* packed) const;
    // The compressed line in dst (MaxLineSize() bytes): 0 for a blank row, with nothing
    // written, otherwise its length.
    int BuildScanLine(const unsigned char* row, unsigned char* dst);

private:
    template <typename Dots> bool PackWith(const unsigned char* row, unsigned char* packed) const;

    int fWidth;
    int fPackedLength;
    PixelLayout fLayout;
    std::unique_ptr<unsigned char[]> fScratch;
};
