#include "Halftoner.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace
{

// Column x of an error row lives at cell x + 8; the kernel reaches two columns left.
constexpr int32 kErrorMargin = 8;
// Pixels tested at once for the white shortcut.
constexpr int32 kBlock = 16;
// Most columns a row works through between two reports of its progress.
constexpr int32 kSpan = 64;
constexpr int kSpinsBeforeYield = 256;

constexpr int32 Gray(int blue, int green, int red)
{
    return int32((0.3 * red + 0.59 * green) + 0.11 * blue);
}

// A white pixel with no error carried to it stays white and spreads nothing, so runs of
// them need no work beyond clearing the error they pass on below.
constexpr int32 kWhiteGray = Gray(255, 255, 255);
static_assert(kWhiteGray > 127 && kWhiteGray - 255 > -4);

constexpr uint32 kColourBytes = 0x00FFFFFF;

bool IsWhiteAndClear(const unsigned char* pixels, const int16* errors, int32 count)
{
    uint32 all = kColourBytes;
    int32 carried = 0;
    for (int32 i = 0; i < count; ++i) {
        uint32 pixel;
        std::memcpy(&pixel, pixels + 4 * i, sizeof(pixel));
        all &= pixel;
        carried |= errors[i];
    }
    return (all & kColourBytes) == kColourBytes && carried == 0;
}

} // namespace

// The error a row carries between spans: to the two pixels on its right, and to the four
// cells below it that still wait for shares (columns x - 2 to x + 1 at pixel x).
struct Halftoner::RowState {
    int32 right1 = 0;
    int32 right2 = 0;
    int32 below[4] = {0, 0, 0, 0};
};

Halftoner::Halftoner(const PixelBuffer& page)
    : fPage(page), fColumns(page.ProcessedColumns()), fRows(page.ProcessedRows()),
      fErrorRowLength(page.width + 2 * kErrorMargin)
{
    if (fRows == 0 || fColumns == 0)
        return;
    const size_t cells = 2 * size_t(fErrorRowLength);
    fErrors.reset(new (std::nothrow) int16[cells]);
    if (fErrors)
        std::fill_n(fErrors.get(), cells, int16(0));
}

Halftoner::~Halftoner() = default;

status_t Halftoner::InitCheck() const
{
    if (fRows == 0 || fColumns == 0)
        return B_OK;
    return fErrors ? B_OK : B_NO_MEMORY;
}

// Row y reads the error row y & 1 and fills the other one for row y + 1. Two rows are
// enough for the wavefront too: row y overwrites column x - 2 only once row y - 1, the
// other reader of that row, has read past column x + 2.
int16* Halftoner::ErrorRow(int32 y) const
{
    return fErrors.get() + (y & 1) * fErrorRowLength + kErrorMargin;
}

void Halftoner::HalftoneSpan(int32 y, int32 from, int32 to, RowState& state) const
{
    unsigned char* const row = fPage.Row(y);
    const int16* const current = ErrorRow(y);
    int16* const next = ErrorRow(y + 1);
    int32 right1 = state.right1;
    int32 right2 = state.right2;
    int32 below0 = state.below[0];
    int32 below1 = state.below[1];
    int32 below2 = state.below[2];
    int32 below3 = state.below[3];

    int32 x = from;
    while (x < to) {
        const int32 count = std::min(kBlock, to - x);
        unsigned char* const pixels = row + 4 * size_t(x);
        if ((right1 | right2 | below0 | below1 | below2 | below3) == 0 &&
            IsWhiteAndClear(pixels, current + x, count)) {
            std::fill_n(next + x - 2, count, int16(0));
            x += count;
            continue;
        }
        int32 gray[kBlock];
        for (int32 i = 0; i < count; ++i)
            gray[i] = Gray(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]);
        for (int32 i = 0; i < count; ++i, ++x) {
            const int32 t = gray[i] + current[x] + right1;
            const uint32 white = 0u - uint32(t > 127);
            const int32 e = t - int32(white & 0xFF);
            uint32 pixel;
            std::memcpy(&pixel, pixels + 4 * i, sizeof(pixel));
            pixel = (pixel & ~kColourBytes) | (white & kColourBytes);
            std::memcpy(pixels + 4 * i, &pixel, sizeof(pixel));

            const int32 quarter = e / 4;
            const int32 eighth = e / 8;
            const int32 sixteenth = e / 16;
            right1 = right2 + quarter;
            right2 = eighth;
            next[x - 2] = int16(below0 + sixteenth);
            below0 = below1 + eighth;
            below1 = below2 + quarter;
            below2 = below3 + eighth;
            below3 = sixteenth;
        }
    }

    state.right1 = right1;
    state.right2 = right2;
    state.below[0] = below0;
    state.below[1] = below1;
    state.below[2] = below2;
    state.below[3] = below3;
}

// The last two processed columns of the row below get their final shares here; the cells
// beyond them are never read.
void Halftoner::FinishRow(int32 y, const RowState& state) const
{
    int16* const next = ErrorRow(y + 1);
    next[fColumns - 2] = int16(state.below[0]);
    next[fColumns - 1] = int16(state.below[1]);
}

void Halftoner::RunSerial(RowListener* listener)
{
    for (int32 y = 0; y < fRows; ++y) {
        RowState state;
        HalftoneSpan(y, 0, fColumns, state);
        FinishRow(y, state);
        if (listener != nullptr)
            listener->RowHalftoned(y, 0);
    }
}

// Threads take rows in order. A row reports how far it got in a ring of slots, one per row
// in flight: rows finish in order, so a slot is taken over only once nobody waits on the
// row that used it before.
class Halftoner::Wavefront
{
public:
    Wavefront(const Halftoner& halftoner, RowListener* listener, int threadCount)
        : fHalftoner(halftoner), fListener(listener), fSlotCount(threadCount + 1),
          fSlots(new (std::nothrow) Slot[size_t(fSlotCount)])
    {
    }

    bool IsReady() const { return fSlots != nullptr; }

    void Work(int worker)
    {
        for (;;) {
            const int32 y = fNextRow.fetch_add(1, std::memory_order_relaxed);
            if (y >= fHalftoner.fRows)
                return;
            HalftoneRow(y);
            if (fListener != nullptr)
                fListener->RowHalftoned(y, worker);
        }
    }

private:
    static constexpr uint32 kRowDone = 0xFFFFFFFF;

    struct alignas(64) Slot {
        // The row in the high half, the columns it has finished in the low half.
        std::atomic<uint64> progress{~uint64(0)};
    };

    static uint64 Progress(int32 y, uint32 columns) { return uint64(uint32(y)) << 32 | columns; }

    Slot& SlotOf(int32 y) { return fSlots[size_t(y % fSlotCount)]; }

    void HalftoneRow(int32 y)
    {
        const int32 columns = fHalftoner.fColumns;
        Slot& mine = SlotOf(y);
        mine.progress.store(Progress(y, 0), std::memory_order_release);
        RowState state;
        for (int32 x = 0; x < columns;) {
            const int32 limit = y == 0 ? columns : ColumnsOpenAfter(y - 1, x);
            const int32 to = std::min(limit, x + kSpan);
            fHalftoner.HalftoneSpan(y, x, to, state);
            x = to;
            mine.progress.store(Progress(y, uint32(x)), std::memory_order_release);
        }
        fHalftoner.FinishRow(y, state);
        mine.progress.store(Progress(y, kRowDone), std::memory_order_release);
    }

    // Waits until the row below `above` may work on column x, and returns the end of the
    // columns it may work on: pixel x needs the row above past column x + 2.
    int32 ColumnsOpenAfter(int32 above, int32 x)
    {
        const uint64 expected = uint32(above);
        Slot& slot = SlotOf(above);
        for (int spins = 0;; ++spins) {
            const uint64 progress = slot.progress.load(std::memory_order_acquire);
            if ((progress >> 32) == expected) {
                const uint32 done = uint32(progress);
                if (done == kRowDone)
                    return fHalftoner.fColumns;
                if (int32(done) - 2 > x)
                    return int32(done) - 2;
            }
            if (spins >= kSpinsBeforeYield)
                std::this_thread::yield();
        }
    }

    const Halftoner& fHalftoner;
    RowListener* fListener;
    int fSlotCount;
    std::unique_ptr<Slot[]> fSlots;
    std::atomic<int32> fNextRow{0};
};

status_t Halftoner::Run(int threadCount, RowListener* listener)
{
    if (InitCheck() != B_OK)
        return InitCheck();
    if (fRows == 0 || fColumns == 0)
        return B_OK;
    const int threads = std::clamp(threadCount, 1, int(std::min<int32>(fRows, 1024)));
    if (threads == 1) {
        RunSerial(listener);
        return B_OK;
    }

    Wavefront wavefront(*this, listener, threads);
    std::unique_ptr<std::thread[]> helpers(new (std::nothrow) std::thread[size_t(threads - 1)]);
    if (!wavefront.IsReady() || !helpers) {
        RunSerial(listener);
        return B_OK;
    }
    // Whatever number of helpers starts, the rows get done: this thread works too.
    int started = 0;
    for (; started < threads - 1; ++started) {
        try {
            helpers[size_t(started)] = std::thread(&Wavefront::Work, &wavefront, started + 1);
        } catch (const std::exception&) {
            break;
        }
    }
    wavefront.Work(0);
    for (int i = 0; i < started; ++i)
        helpers[size_t(i)].join();
    return B_OK;
}
