#include "BitmapEncoder.h"

// For a compression context whose memory comes from the caller.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>

#include <Bitmap.h>
#include <ByteOrder.h>
#include <DataIO.h>
#include <OS.h>

#include "BandedReplay.h"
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

// A compression context is costly to set up; each thread keeps one for bitmaps compressed
// on the thread alone.
ZSTD_CCtx* ThreadContext()
{
    struct Holder {
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ~Holder() { ZSTD_freeCCtx(context); }
    };
    thread_local Holder holder;
    return holder.context;
}

// Room before each block of a context with workers for the size it was mapped with; it
// keeps the blocks aligned as the allocator's are.
constexpr size_t kMappedHeader = 64;

void* MapBlock(void*, size_t size)
{
    const size_t total = size + kMappedHeader;
    void* block = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    *static_cast<size_t*>(block) = total;
    return static_cast<uint8*>(block) + kMappedHeader;
}

void UnmapBlock(void*, void* address)
{
    if (address == nullptr)
        return;
    void* block = static_cast<uint8*>(address) - kMappedHeader;
    munmap(block, *static_cast<size_t*>(block));
}

// A context with workers holds some fifteen megabytes of buffers. It is made for one large
// bitmap and freed after it, each of its blocks mapped on its own so that freeing them gives
// the memory back at once, rather than keeping it while the next page is drawn; making it
// anew costs a few milliseconds.
struct WorkerContext {
    ZSTD_CCtx* context = ZSTD_createCCtx_advanced({MapBlock, UnmapBlock, nullptr});
    ~WorkerContext() { ZSTD_freeCCtx(context); }
};

enum class RowForm { AsStored, Gray, Bilevel };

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
// meant to go as gray holds a pixel that is not an opaque gray, or one meant to go as bits a
// pixel that is neither opaque black nor opaque white.
class FrameWriter
{
public:
    FrameWriter(const BBitmap& bitmap, RowForm form, Output& out)
        : fBitmap(bitmap), fForm(form), fOut(out)
    {
        fColumns = size_t(bitmap.Bounds().IntegerWidth() + 1);
        fRowBytes = form == RowForm::Bilevel                                  ? (fColumns + 7) / 8
                    : form == RowForm::Gray || bitmap.ColorSpace() == B_GRAY8 ? fColumns
                                                                              : fColumns * 4;
        fRows = bitmap.Bounds().IntegerHeight() + 1;
        const size_t total = fRowBytes * size_t(fRows);
        fWorkers =
            total >= kMinBytesForWorkers ? std::min(int(count_idle_cores()), kMaxWorkers) : 0;
        if (fWorkers > 1) {
            fWorkerContext = std::make_unique<WorkerContext>();
            fContext = fWorkerContext->context;
        } else {
            fContext = ThreadContext();
        }
    }

    bool Write()
    {
        if (fContext == nullptr || !Configure())
            return false;
        fOut.Reserve(ZSTD_compressBound(fRowBytes * size_t(fRows)));
        if (fForm == RowForm::Bilevel)
            return WriteBilevel();
        std::vector<uint8> gray(fForm == RowForm::Gray ? fColumns : 0);
        const auto* bits = static_cast<const uint8*>(fBitmap.Bits());
        for (int32 y = 0; y < fRows; y++) {
            const uint8* row = bits + size_t(y) * size_t(fBitmap.BytesPerRow());
            if (fForm == RowForm::Gray) {
                if (!gray_from_opaque_pixels(reinterpret_cast<const uint32*>(row), gray.data(),
                                             fColumns))
                    return false;
                row = gray.data();
            }
            if (!Compress(row, fRowBytes, y + 1 == fRows ? ZSTD_e_end : ZSTD_e_continue))
                return false;
        }
        return true;
    }

private:
    // Black and white rows take an eighth of their grays' bytes: the bits of every row are
    // made first, on the idle cores, then compressed at once. Nothing is put before all of
    // them are found black and white.
    bool WriteBilevel()
    {
        std::vector<uint8> bits(fRowBytes * size_t(fRows));
        std::atomic<bool> bilevel{true};
        const auto* pixels = static_cast<const uint8*>(fBitmap.Bits());
        for_each_band(fRows, band_count(fRows), [&](int32 top, int32 bottom) {
            std::vector<uint8> gray(fColumns);
            for (int32 y = top; y < bottom && bilevel; y++) {
                const auto* row = reinterpret_cast<const uint32*>(
                    pixels + size_t(y) * size_t(fBitmap.BytesPerRow()));
                if (!gray_from_opaque_pixels(row, gray.data(), fColumns) ||
                    !bits_from_bilevel_gray(gray.data(), bits.data() + size_t(y) * fRowBytes,
                                            fColumns))
                    bilevel = false;
            }
        });
        return bilevel && Compress(bits.data(), bits.size(), ZSTD_e_end);
    }

    int Level() const
    {
        return fForm != RowForm::AsStored || fBitmap.ColorSpace() == B_GRAY8 ? kGrayLevel
                                                                             : kColourLevel;
    }

    bool Configure()
    {
        const int workers = fWorkers > 1 ? fWorkers : 0;
        ZSTD_CCtx_reset(fContext, ZSTD_reset_session_and_parameters);
        return !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_compressionLevel, Level())) &&
               !ZSTD_isError(
                   ZSTD_CCtx_setParameter(fContext, ZSTD_c_windowLog, kBitmapWindowLog)) &&
               !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_checksumFlag, 1)) &&
               !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_nbWorkers, workers)) &&
               (workers == 0 ||
                !ZSTD_isError(ZSTD_CCtx_setParameter(fContext, ZSTD_c_jobSize, kWorkerJobSize))) &&
               !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(fContext, fRowBytes * size_t(fRows)));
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
    int fWorkers = 0;
    std::unique_ptr<WorkerContext> fWorkerContext;
    ZSTD_CCtx* fContext = nullptr;
    std::vector<uint8> fScratch = std::vector<uint8>(ZSTD_CStreamOutSize());
    size_t fColumns = 0;
    size_t fRowBytes = 0;
    int32 fRows = 0;
};

// The colour space, columns and rows, then the frame; a B_RGB32 bitmap is tried in the
// smaller forms first, and a form fails at the first row that it cannot hold.
bool Encode(const BBitmap& bitmap, Output& out)
{
    struct Form {
        RowForm rows;
        color_space space;
    };
    const Form forms[] = {{RowForm::Bilevel, B_GRAY1},
                          {RowForm::Gray, B_GRAY8},
                          {RowForm::AsStored, bitmap.ColorSpace()}};
    for (const Form& form : std::span(forms).subspan(bitmap.ColorSpace() == B_RGB32 ? 0 : 2)) {
        uint8 header[12];
        store_le32(header, uint32(form.space));
        store_le32(header + 4, uint32(bitmap.Bounds().IntegerWidth() + 1));
        store_le32(header + 8, uint32(bitmap.Bounds().IntegerHeight() + 1));
        if (out.Put(header, sizeof header) && FrameWriter(bitmap, form.rows, out).Write())
            return true;
        if (!out.Restart() || form.rows == RowForm::AsStored)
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
