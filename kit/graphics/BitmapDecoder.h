#pragma once

#include <memory>
#include <span>

#include <GraphicsDefs.h>
#include <SupportDefs.h>

class BBitmap;
class BDataIO;

// How a picture's bitmap rows are compressed: pictures of the first format version hold a
// zlib stream, later ones a zstd frame.
enum class BitmapCompression { Zlib, Zstd };

// The bitmap of a DrawBitmap operation as it lies in a picture, still compressed.
struct EncodedBitmap {
    color_space space = B_NO_COLOR_SPACE;
    int32 columns = 0;
    int32 rows = 0;
    BitmapCompression compression = BitmapCompression::Zstd;
    std::span<const uint8> data;

    // The bytes of one row as it is stored: a bit a pixel, rounded up to whole bytes, for
    // B_GRAY1, 1 a pixel for B_GRAY8, 4 otherwise.
    size_t RowBytes() const;
    // What can be told without decompressing: for a zstd frame, that it is one frame that
    // ends where the data ends, says it holds exactly the rows' bytes, carries a checksum
    // and needs no more memory than the writer's frames. A zlib stream is decompressed
    // into a scratch row to be checked.
    bool CheckWithoutPixels() const;
    // Whether the start of a zstd frame says what the writer's frames say: one frame of
    // exactly the rows' bytes, with a checksum, needing a window of at most 1 MiB.
    bool CheckFrameHeader(std::span<const uint8> start) const;
};

// Decompresses the rows of an encoded bitmap one after the other into memory the caller
// gives, so that they can land straight in their target. The first failure sticks: a
// stream that is damaged, ends early or holds more than its rows.
class BitmapDecoder
{
public:
    explicit BitmapDecoder(const EncodedBitmap& bitmap);
    // The bitmap's data is the next size bytes of the stream, read as the rows are decoded
    // rather than held: a page's photograph is tens of megabytes. bitmap.data is not used.
    BitmapDecoder(const EncodedBitmap& bitmap, BDataIO* stream, size_t size);
    ~BitmapDecoder();
    BitmapDecoder(const BitmapDecoder&) = delete;
    BitmapDecoder& operator=(const BitmapDecoder&) = delete;

    const EncodedBitmap& Bitmap() const { return fBitmap; }
    // The next row's RowBytes() bytes into row; false once the data has failed.
    bool NextRow(uint8* row);
    // After the last row: whether the stream ended there, sound (its checksum held), with
    // all of its data read.
    bool Finish();
    // Every row into a new bitmap of the bitmap's colour space (B_GRAY8 for B_GRAY1); null
    // when the data fails or the bitmap cannot be had. Only before the first row.
    std::unique_ptr<BBitmap> DecodeAll();

private:
    struct Stream;

    EncodedBitmap fBitmap;
    std::unique_ptr<Stream> fStream;
    int32 fRow = 0;
    bool fFailed = false;
};
