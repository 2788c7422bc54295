#include "BitmapEncoder.h"

#include <zstd.h>

#include <algorithm>

#include <Bitmap.h>
#include <ByteOrder.h>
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

// Writes the rows as one frame into out; false when the compressor fails, or when a row
// meant to go as gray holds a pixel that is not an opaque gray.
class FrameWriter
{
public:
    FrameWriter(const BBitmap& bitmap, RowForm form, std::vector<uint8>& out)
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
        // Room for the worst case up front: growing a vector of tens of megabytes row by
        // row would copy it over and over. Only what is written is touched.
        fOut.reserve(fOut.size() + ZSTD_compressBound(fRowBytes * size_t(fRows)));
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
            fOut.insert(fOut.end(), fScratch.begin(), fScratch.begin() + ptrdiff_t(output.pos));
            if (ZSTD_isError(left))
                return false;
            const bool done = mode == ZSTD_e_end ? left == 0 : input.pos == input.size;
            if (done)
                return true;
        }
    }

    const BBitmap& fBitmap;
    RowForm fForm;
    std::vector<uint8>& fOut;
    ZSTD_CCtx* fContext;
    std::vector<uint8> fScratch = std::vector<uint8>(ZSTD_CStreamOutSize());
    size_t fRowBytes = 0;
    int32 fRows = 0;
};

} // namespace

status_t BitmapEncoder::Append(const BBitmap& bitmap, std::vector<uint8>& out)
{
    const size_t start = out.size();
    const bool maybeGray = bitmap.ColorSpace() == B_RGB32;
    color_space space = maybeGray ? B_GRAY8 : bitmap.ColorSpace();
    for (RowForm form : {maybeGray ? RowForm::Gray : RowForm::AsStored, RowForm::AsStored}) {
        out.resize(start + 12);
        store_le32(out.data() + start, uint32(space));
        store_le32(out.data() + start + 4, uint32(bitmap.Bounds().IntegerWidth() + 1));
        store_le32(out.data() + start + 8, uint32(bitmap.Bounds().IntegerHeight() + 1));
        if (FrameWriter(bitmap, form, out).Write())
            return B_OK;
        space = bitmap.ColorSpace();
        if (form == RowForm::AsStored)
            break;
    }
    out.resize(start);
    return B_NO_MEMORY;
}
