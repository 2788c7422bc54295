#include "BitmapDecoder.h"

#include <zlib.h>
// For the frame header, which tells what a frame needs before it is decompressed.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <algorithm>
#include <vector>

#include <Bitmap.h>
#include <DataIO.h>

#include "GrayPixels.h"
#include "PictureFormat.h"

namespace
{

// How much of a bitmap's data read from a stream is held at a time.
constexpr size_t kSourceStep = size_t(256) << 10;

// A decompression context is some hundred kilobytes to set up; each thread keeps one.
ZSTD_DCtx* ThreadContext()
{
    struct Holder {
        ZSTD_DCtx* context = ZSTD_createDCtx();
        ~Holder() { ZSTD_freeDCtx(context); }
    };
    thread_local Holder holder;
    if (holder.context != nullptr) {
        ZSTD_DCtx_reset(holder.context, ZSTD_reset_session_and_parameters);
        ZSTD_DCtx_setParameter(holder.context, ZSTD_d_windowLogMax, kBitmapWindowLog);
    }
    return holder.context;
}

} // namespace

size_t EncodedBitmap::RowBytes() const
{
    if (space == B_GRAY1)
        return (size_t(columns) + 7) / 8;
    return size_t(columns) * (space == B_GRAY8 ? 1 : 4);
}

bool EncodedBitmap::CheckWithoutPixels() const
{
    if (compression == BitmapCompression::Zlib) {
        BitmapDecoder decoder(*this);
        std::vector<uint8> scratch(RowBytes());
        for (int32 y = 0; y < rows; y++) {
            if (!decoder.NextRow(scratch.data()))
                return false;
        }
        return decoder.Finish();
    }
    return CheckFrameHeader(data) &&
           ZSTD_findFrameCompressedSize(data.data(), data.size()) == data.size();
}

bool EncodedBitmap::CheckFrameHeader(std::span<const uint8> start) const
{
    ZSTD_frameHeader header;
    if (ZSTD_getFrameHeader(&header, start.data(), start.size()) != 0)
        return false;
    return header.frameType == ZSTD_frame && header.frameContentSize == RowBytes() * size_t(rows) &&
           header.checksumFlag == 1 && header.dictID == 0 &&
           header.windowSize <= (uint64(1) << kBitmapWindowLog);
}

// One stream of either kind, fed all of the data at once or step by step from a stream.
struct BitmapDecoder::Stream {
    BitmapCompression compression;
    z_stream zlib{};
    bool zlibReady = false;
    ZSTD_DCtx* zstd = nullptr;
    ZSTD_inBuffer input{};
    bool ended = false;
    // Where the data comes from when it is not held: what of it is still to be read.
    const EncodedBitmap* bitmap = nullptr;
    BDataIO* source = nullptr;
    size_t sourceLeft = 0;
    bool headerChecked = false;
    std::vector<uint8> buffer;

    Stream(const EncodedBitmap& encoded, BDataIO* stream, size_t size)
        : compression(encoded.compression), bitmap(&encoded), source(stream),
          sourceLeft(stream != nullptr ? size : 0)
    {
        const std::span<const uint8> data =
            stream != nullptr ? std::span<const uint8>() : encoded.data;
        if (compression == BitmapCompression::Zlib) {
            zlibReady = inflateInit(&zlib) == Z_OK;
            zlib.next_in = const_cast<Bytef*>(data.data());
            zlib.avail_in = uInt(data.size());
        } else {
            zstd = ThreadContext();
            input = {data.data(), data.size(), 0};
        }
    }

    ~Stream()
    {
        if (zlibReady)
            inflateEnd(&zlib);
    }

    // The next step of the data from the source, once what was read before is used up;
    // false when there is no more, or the source fails or holds a frame the writer would
    // not have written.
    bool Refill()
    {
        if (sourceLeft == 0)
            return false;
        const size_t step = std::min(kSourceStep, sourceLeft);
        buffer.resize(step);
        if (source->ReadExactly(buffer.data(), step) != B_OK) {
            sourceLeft = 0;
            return false;
        }
        sourceLeft -= step;
        if (compression == BitmapCompression::Zlib) {
            zlib.next_in = buffer.data();
            zlib.avail_in = uInt(step);
            return true;
        }
        input = {buffer.data(), step, 0};
        if (!headerChecked) {
            headerChecked = true;
            return bitmap->CheckFrameHeader(buffer);
        }
        return true;
    }

    // Fills exactly size bytes; false when the stream cannot.
    bool Read(uint8* out, size_t size)
    {
        if (compression == BitmapCompression::Zlib)
            return ReadZlib(out, size);
        if (zstd == nullptr || ended)
            return false;
        ZSTD_outBuffer output{out, size, 0};
        while (output.pos < size) {
            if (input.pos == input.size && sourceLeft > 0 && !Refill())
                return false;
            size_t result = ZSTD_decompressStream(zstd, &output, &input);
            if (ZSTD_isError(result))
                return false;
            if (result == 0) {
                ended = true;
                break;
            }
            if (input.pos == input.size && output.pos < size && sourceLeft == 0)
                return false;
        }
        return output.pos == size;
    }

    bool ReadZlib(uint8* out, size_t size)
    {
        if (!zlibReady || ended)
            return false;
        zlib.next_out = out;
        zlib.avail_out = uInt(size);
        int result = Z_OK;
        while (zlib.avail_out > 0 && result == Z_OK) {
            if (zlib.avail_in == 0 && sourceLeft > 0 && !Refill())
                return false;
            result = inflate(&zlib, Z_NO_FLUSH);
        }
        ended = result == Z_STREAM_END;
        return zlib.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
    }

    // Whether the stream ends here, sound, with no data left over.
    bool AtEnd()
    {
        if (!ended) {
            uint8 probe;
            if (Read(&probe, 1) || !ended)
                return false;
        }
        const bool inputUsed =
            compression == BitmapCompression::Zlib ? zlib.avail_in == 0 : input.pos == input.size;
        return inputUsed && sourceLeft == 0;
    }
};

BitmapDecoder::BitmapDecoder(const EncodedBitmap& bitmap)
    : fBitmap(bitmap), fStream(std::make_unique<Stream>(fBitmap, nullptr, 0))
{
}

BitmapDecoder::BitmapDecoder(const EncodedBitmap& bitmap, BDataIO* stream, size_t size)
    : fBitmap(bitmap), fStream(std::make_unique<Stream>(fBitmap, stream, size))
{
}

BitmapDecoder::~BitmapDecoder() = default;

bool BitmapDecoder::NextRow(uint8* row)
{
    if (fFailed || fRow >= fBitmap.rows || !fStream->Read(row, fBitmap.RowBytes()))
        fFailed = true;
    fRow++;
    return !fFailed;
}

bool BitmapDecoder::Finish()
{
    if (fFailed || fRow != fBitmap.rows || !fStream->AtEnd())
        fFailed = true;
    return !fFailed;
}

std::unique_ptr<BBitmap> BitmapDecoder::DecodeAll()
{
    const bool bilevel = fBitmap.space == B_GRAY1;
    auto bitmap =
        std::make_unique<BBitmap>(BRect(0, 0, float(fBitmap.columns - 1), float(fBitmap.rows - 1)),
                                  bilevel ? B_GRAY8 : fBitmap.space);
    if (bitmap->InitCheck() != B_OK || fRow != 0)
        return nullptr;
    std::vector<uint8> blackBits(bilevel ? fBitmap.RowBytes() : 0);
    auto* bits = static_cast<uint8*>(bitmap->Bits());
    for (int32 y = 0; y < fBitmap.rows; y++) {
        uint8* row = bits + size_t(y) * size_t(bitmap->BytesPerRow());
        if (!NextRow(bilevel ? blackBits.data() : row))
            return nullptr;
        if (bilevel)
            gray_from_bits(blackBits.data(), row, size_t(fBitmap.columns));
    }
    return Finish() ? std::move(bitmap) : nullptr;
}
