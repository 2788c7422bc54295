#pragma once

#include <vector>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BBitmap;
class BPositionIO;

// Writes the bitmap of a DrawBitmap operation in the current picture format: colour space,
// columns, rows, then one zstd frame of the rows. A B_RGB32 bitmap whose every pixel is
// opaque black or white is written as B_GRAY1, a thirty-second of the bytes to compress and
// to replay; one whose every pixel is an opaque gray as B_GRAY8, a quarter of them. Either
// replays to the same pixels.
class BitmapEncoder
{
public:
    // Appends to out; B_NO_MEMORY when the compressor fails, out then as it was.
    static status_t Append(const BBitmap& bitmap, std::vector<uint8>& out);
    // Writes into the stream at its position, which is its end: nothing after it is kept.
    // *size is what was written; B_NO_MEMORY when the compressor fails, B_IO_ERROR when the
    // stream does.
    static status_t Write(const BBitmap& bitmap, BPositionIO* stream, size_t* size);
};
