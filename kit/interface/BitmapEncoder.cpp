#include "BitmapEncoder.h"

#include <zstd.h>

#include <algorithm>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <OS.h>

#include "GrayPixels.h"
#include "PictureFormat.h"

namespace
{

// Below this the compressor's worker threads cost more than they save.
constexpr size_t kMinBytesForWorkers = size_t(4) << 20;
// Four workers compress a photo page in tens of milliseconds; jobs of a megabyte keep what
// they hold to a few megabytes each.
constexpr int kMaxWorkers = 4;
constexpr int kWorkerJobSize = 1 << 20;
// Gray pages, mostly paper, shrink tens of times at zstd's level 1. Colour pixels are most
// often photographs, which no fast level shrinks by much: a negative level compresses and
// decompresses them two to three times faster for a fifth more bytes.
constexpr int kGrayLevel = 1;
constexpr int kColourLevel = -3;

// A compression context is costly to set up and its workers to start; each thread keeps
// one.
ZSTD_CCtx* ThreadContext()
{
    struct Holder {
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ~Holder() { ZSTD_freeCCtx(context); }
    };
    thread_local Holder holder;
    return holder.context;
}

enum class RowForm { AsStored, Gray };

// Where an encoded bitmap goes; an attempt at it can be taken back.
class Output
{
public:
    virtual ~Output() = default;
    virtual bool Put(const uint8* data, size_t size) = 0;
    // Takes back all that was put.
    virtual bool Restart() = 0;
    virtual void Reserve(size_t) {}
};

class VectorOutput : public Output
{
public:
    explicit VectorOutput(std::vector<uint8>& out) : fOut(out), fStart(out.size()) {}

    bool Put(const uint8* data, size_t size) override
    {
        fOut.insert(fOut.end(), data, data + size);
        return true;
    }

    bool Restart() override
    {
        fOut.resize(fStart);
        return true;
    }

    // Room for the worst case up front: growing a vector of tens of megabytes row by row
    // would copy it over and over. Only what is written is touched.
    void Reserve(size_t size) override { fOut.reserve(fOut.size() + size); }

private:
    std::vector<uint8>& fOut;
    size_t fStart;
};

// Into a stream at its end, as the compressor makes it: a page's photograph is tens of
// megabytes that need not be held.
class StreamOutput : public Output
{
public:
    explicit StreamOutput(BPositionIO* stream) : fStream(stream), fStart(stream->Position()) {}

    bool Put(const uint8* data, size_t size) override
    {
        fFailed = fFailed || fStream->WriteExactly(data, size) != B_OK;
        return !fFailed;
    }

    bool Restart() override
    {
        fFailed = fFailed || fStart < 0 || fStream->Seek(fStart, SEEK_MODE_SET) != fStart ||
                  fStream->SetSize(fStart) != B_OK;
        return !fFailed;
    }

    bool Failed() const { return fFailed; }

    size_t Written() const
    {
        const off_t position = fStream->Position();
        return position > fStart ? size_t(position - fStart) : 0;
    }

private:
    BPositionIO* fStream;
    off_t fStart;
    bool fFailed = false;
};

// Writes the rows as one frame into out; false when the compressor fails, or when a row
// meant to go as gray holds a pixel that is not an opaque gray.
class FrameWriter
{
public:
    FrameWriter(const BBitmap& bitmap, RowForm form, Output& out)
        : fBitmap(bitmap), fForm(form), fOut(out), fContext(ThreadContext())
    {
        const int32 columns = bitmap.Bounds().IntegerWidth() + 1;
        fRowBytes =
            size_t(columns) * (form == RowForm::Gray || bitmap.ColorSpace() == B_GRAY8 ? 1 : 4);
        fRows = bitmap.Bounds().IntegerHeight() + 1;
    }

    bool Write()
    {
        if (fContext == nullptr || !Configure())
            return false;
        fOut.Reserve(ZSTD_compressBound(fRowBytes * size_t(fRows)));
        std::vector<uint8> gray(fForm == RowForm::Gray ? fRowBytes : 0);
        const auto* bits = static_cast<const uint8*>(fBitmap.Bits());
        for (int32 y = 0; y < fRows; y++) {
            const uint8* row = bits + size_t(y) * size_t(fBitmap.BytesPerRow());
            if (fForm == RowForm::Gray) {
                if (!gray_from_opaque_pixels(reinterpret_cast<const uint32*>(row), gray.data(),
                                             fRowBytes))
                    return false;
                row = gray.data();
            }
            if (!Compress(row, fRowBytes, y + 1 == fRows ? ZSTD_e_end : ZSTD_e_continue))
                return false;
        }
        return true;
    }

private:
    int Level() const
    {
        return fForm == RowForm::Gray || fBitmap.ColorSpace() == B_GRAY8 ? kGrayLevel
                                                                         : kColourLevel;
    }

    bool Configure()
    {
        const size_t total = fRowBytes * size_t(fRows);
        const int workers =
            total >= kMinBytesForWorkers ? std::min(int(count_idle_cores()), kMaxWorkers) : 0;
        ZSTD_CCtx_reset(fContext, ZSTD_reset_session_and_parameters);
        return !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_compressionLevel, Level())) &&
               !ZSTD_isError(
                   ZSTD_CCtx_setParameter(fContext, ZSTD_c_windowLog, kBitmapWindowLog)) &&
               !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_checksumFlag, 1)) &&
               !ZSTD_isError(
                   ZSTD_CCtx_setParameter(fContext, ZSTD_c_nbWorkers, workers > 1 ? workers : 0)) &&
               (workers <= 1 ||
                !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_jobSize, kWorkerJobSize))) &&
               !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(fContext, total));
    }

    bool Compress(const uint8* data, size_t size, ZSTD_EndDirective mode)
    {
        ZSTD_inBuffer input{data, size, 0};
        for (;;) {
            ZSTD_outBuffer output{fScratch.data(), fScratch.size(), 0};
            const size_t left = ZSTD_compressStream2(fContext, &output, &input, mode);
            if (ZSTD_isError(left) || !fOut.Put(fScratch.data(), output.pos))
                return false;
            const bool done = mode == ZSTD_e_end ? left == 0 : input.pos == input.size;
            if (done)
                return true;
        }
    }

    const BBitmap& fBitmap;
    RowForm fForm;
    Output& fOut;
    ZSTD_CCtx* fContext;
    std::vector<uint8> fScratch = std::vector<uint8>(ZSTD_CStreamOutSize());
    size_t fRowBytes = 0;
    int32 fRows = 0;
};

// The colour space, columns and rows, then the frame; a B_RGB32 bitmap is tried as gray
// first.
bool Encode(const BBitmap& bitmap, Output& out)
{
    const bool maybeGray = bitmap.ColorSpace() == B_RGB32;
    color_space space = maybeGray ? B_GRAY8 : bitmap.ColorSpace();
    for (RowForm form : {maybeGray ? RowForm::Gray : RowForm::AsStored, RowForm::AsStored}) {
        uint8 header[12];
        store_le32(header, uint32(space));
        store_le32(header + 4, uint32(bitmap.Bounds().IntegerWidth() + 1));
        store_le32(header + 8, uint32(bitmap.Bounds().IntegerHeight() + 1));
        if (out.Put(header, sizeof header) && FrameWriter(bitmap, form, out).Write())
            return true;
        space = bitmap.ColorSpace();
        if (!out.Restart() || form == RowForm::AsStored)
            break;
    }
    return false;
}

} // namespace

status_t BitmapEncoder::Append(const BBitmap& bitmap, std::vector<uint8>& out)
{
    VectorOutput output(out);
    if (Encode(bitmap, output))
        return B_OK;
    output.Restart();
    return B_NO_MEMORY;
}

status_t BitmapEncoder::Write(const BBitmap& bitmap, BPositionIO* stream, size_t* size)
{
    StreamOutput output(stream);
    const bool encoded = Encode(bitmap, output);
    *size = output.Written();
    if (encoded)
        return B_OK;
    // The compressor fails only for want of memory.
    return output.Failed() ? B_IO_ERROR : B_NO_MEMORY;
}
