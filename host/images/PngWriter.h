#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <SupportDefs.h>
#include <zlib.h>

// Writes a PNG image row by row, so that a page never has to be held whole. A file that was
// not finished is removed again; the first error sticks.
class PngWriter
{
public:
    enum class Kind {
        Bilevel, // rows of ceil(width / 8) bytes, leftmost dot in the top bit, set bit black
        Rgb,     // rows of 3 * width bytes: red, green, blue
    };

    // Resolutions of 0 leave the image's physical size unsaid.
    PngWriter(const std::string& path, int32 width, int32 height, Kind kind,
              int32 horizontalDotsPerInch = 0, int32 verticalDotsPerInch = 0);
    ~PngWriter();
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    status_t InitCheck() const { return fStatus; }
    status_t WriteRow(const uint8* row);
    status_t Finish();

private:
    void WriteChunk(const char* type, const uint8* data, size_t length);
    void Deflate(const uint8* data, size_t length, int flush);

    std::string fPath;
    FILE* fFile = nullptr;
    z_stream fZip{};
    bool fZipOpen = false;
    int32 fHeight;
    int32 fRowsWritten = 0;
    Kind fKind;
    std::vector<uint8> fRow;
    std::vector<uint8> fOutput;
    status_t fStatus = B_OK;
};
