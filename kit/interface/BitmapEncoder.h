#pragma once

#include <vector>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BBitmap;

// Writes the bitmap of a DrawBitmap operation in the current picture format: colour space,
// columns, rows, then one zstd frame of the rows. A B_RGB32 bitmap whose every pixel is an
// opaque gray is written as B_GRAY8, a quarter of the bytes to compress and to replay, and
// replays to the same pixels.
class BitmapEncoder
{
public:
    // Appends to out; B_NO_MEMORY when the compressor fails, out then as it was.
    static status_t Append(const BBitmap& bitmap, std::vector<uint8>& out);
};
