#include "Halftoner.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <thread>

namespace
{

// Column x of an error row lives at cell x + 8; the kernel reaches two columns left. The
// shares a cell gets from the row above add up to at most 7 + 15 + 31 + 15 + 7, so a byte
// holds it.
constexpr int32 kErrorMargin = 8;
// A block is the step of a band's sweep: its pixels are converted to gray ahead of the
// error chain and tested at once for the white shortcut.
constexpr int32 kBlock = 8;
constexpr int32 kBandRows = 8;
// Steps of a band between two reports of its progress.
constexpr int32 kStepsPerReport = 4;
// A band waits on the band above by spinning a while, then asleep, so that a core taken by
// another process does not leave the others spinning.
constexpr int kSpinsBeforeSleep = 2048;
constexpr int kMaxThreads = 64;
constexpr size_t kCacheLine = 64;
constexpr int32 kCellsPerLine = int32(kCacheLine / sizeof(int8));

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

constexpr int32 Gray(int blue, int green, int red)
{
    return int32((0.3 * red + 0.59 * green) + 0.11 * blue);
}

// A white pixel with no error carried to it stays white and spreads nothing, so runs of
// them need no work beyond clearing the error they pass on below.
constexpr int32 kWhiteGray = Gray(255, 255, 255);
static_assert(kWhiteGray > 127 && kWhiteGray - 255 > -4);

constexpr uint32 kColourBytes = 0x00FFFFFF;

// Gray pixels (blue = green = red), all that text and gray images hold, take their level
// from a table computed with the same arithmetic.
struct GrayLevels {
    int16 level[256];
    constexpr GrayLevels() : level()
    {
        for (int v = 0; v < 256; ++v)
            level[v] = int16(Gray(v, v, v));
    }
};
constexpr GrayLevels kGrayLevels;

// What a pixel does with t, its gray level plus the error carried to it: white or not,
// and the shares of its error, each truncated toward zero. The shares an error of at most
// 127 sends from the row above add up to at most 75 and those from the left to 46, so t
// lies within [-121, 376].
struct Decision {
    int8 white; // -1 for white, 0 for black
    int8 quarter;
    int8 eighth;
    int8 sixteenth;
};
constexpr int32 kLowestT = -128;
constexpr int32 kHighestT = 383;
struct DecisionTable {
    Decision entry[kHighestT - kLowestT + 1];
    constexpr DecisionTable() : entry()
    {
        for (int32 t = kLowestT; t <= kHighestT; ++t) {
            const int32 e = t > 127 ? t - 255 : t;
            entry[t - kLowestT] = {int8(t > 127 ? -1 : 0), int8(e / 4), int8(e / 8), int8(e / 16)};
        }
    }
};
constexpr DecisionTable kDecisions;

bool IsGray(const unsigned char* pixels, int32 count)
{
    bool gray = true;
    for (int32 i = 0; i < count; ++i)
        gray &= (pixels[4 * i] == pixels[4 * i + 1]) & (pixels[4 * i + 1] == pixels[4 * i + 2]);
    return gray;
}

bool IsWhiteAndClear(const unsigned char* pixels, const int8* errors, int32 count)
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

// The error a row carries between blocks: to the two pixels on its right, and to the four
// cells below it that still wait for shares (columns x - 2 to x + 1 at pixel x).
struct Halftoner::RowState {
    int32 right1 = 0;
    int32 right2 = 0;
    int32 below[4] = {0, 0, 0, 0};
};

void Halftoner::AlignedDelete::operator()(int8* cells) const
{
    ::operator delete[](cells, std::align_val_t(kCacheLine));
}

Halftoner::Halftoner(const PixelBuffer& page)
    : fPage(page), fColumns(page.ProcessedColumns()), fRows(page.ProcessedRows()),
      fErrorRowLength((page.width + 2 * kErrorMargin + kCellsPerLine - 1) / kCellsPerLine *
                      kCellsPerLine)
{
}

Halftoner::~Halftoner() = default;

int32 Halftoner::BandCount() const
{
    return (fRows + kBandRows - 1) / kBandRows;
}

int32 Halftoner::BlockCount() const
{
    return (fColumns + kBlock - 1) / kBlock;
}

// Row y reads error row y and fills error row y + 1, in a ring with room for every band
// in flight and one more, each row in cache lines of its own. Bands finish in order, so
// a row of the ring is taken over only once the band that read it is done.
status_t Halftoner::AllocateErrorRows(int threads)
{
    fErrorRowCount = (threads + 2) * kBandRows;
    const size_t cells = size_t(fErrorRowCount) * size_t(fErrorRowLength);
    fErrors.reset(static_cast<int8*>(
        ::operator new[](cells * sizeof(int8), std::align_val_t(kCacheLine), std::nothrow)));
    if (!fErrors)
        return B_NO_MEMORY;
    std::fill_n(fErrors.get(), cells, int8(0));
    return B_OK;
}

int8* Halftoner::ErrorRow(int32 y) const
{
    return fErrors.get() + size_t(y % fErrorRowCount) * size_t(fErrorRowLength) + kErrorMargin;
}

void Halftoner::HalftoneSpan(int32 y, int32 from, int32 to, RowState& state) const
{
    unsigned char* const pixels = fPage.Row(y) + 4 * size_t(from);
    const int8* const current = ErrorRow(y) + from;
    int8* const next = ErrorRow(y + 1) + from;
    const int32 count = to - from;
    int32 right1 = state.right1;
    int32 right2 = state.right2;
    int32 below0 = state.below[0];
    int32 below1 = state.below[1];
    int32 below2 = state.below[2];
    int32 below3 = state.below[3];

    if ((right1 | right2 | below0 | below1 | below2 | below3) == 0 &&
        IsWhiteAndClear(pixels, current, count)) {
        std::fill_n(next - 2, count, int8(0));
        return;
    }
    // The gray level and the error from the row above, ahead of the chain.
    int32 level[kBlock];
    if (IsGray(pixels, count)) {
        for (int32 i = 0; i < count; ++i)
            level[i] = kGrayLevels.level[pixels[4 * i]] + current[i];
    } else {
        for (int32 i = 0; i < count; ++i)
            level[i] = Gray(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]) + current[i];
    }
    const Decision* const decisions = kDecisions.entry - kLowestT;
    for (int32 i = 0; i < count; ++i) {
        const Decision& decision = decisions[level[i] + right1];
        const uint32 white = uint32(int32(decision.white));
        uint32 pixel;
        std::memcpy(&pixel, pixels + 4 * i, sizeof(pixel));
        pixel = (pixel & ~kColourBytes) | (white & kColourBytes);
        std::memcpy(pixels + 4 * i, &pixel, sizeof(pixel));

        const int32 quarter = decision.quarter;
        const int32 eighth = decision.eighth;
        const int32 sixteenth = decision.sixteenth;
        right1 = right2 + quarter;
        right2 = eighth;
        next[i - 2] = int8(below0 + sixteenth);
        below0 = below1 + eighth;
        below1 = below2 + quarter;
        below2 = below3 + eighth;
        below3 = sixteenth;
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
    int8* const next = ErrorRow(y + 1);
    next[fColumns - 2] = int8(state.below[0]);
    next[fColumns - 1] = int8(state.below[1]);
}

// At step k, row r of the band works on block k - r: block j of a row needs the row above
// past column (j + 1) * kBlock + 1, which its block j + 1, done earlier in the same step,
// covers. The sweeps of neighbouring rows in a step are independent, so they overlap in
// the processor.
template <typename Wait, typename Report>
void Halftoner::HalftoneBand(int32 band, Wait waitForAbove, Report afterProgress) const
{
    const int32 first = band * kBandRows;
    const int32 rows = std::min(kBandRows, fRows - first);
    const int32 blocks = BlockCount();
    RowState states[kBandRows];
    const int32 steps = blocks + rows - 1;
    for (int32 step = 0; step < steps; ++step) {
        for (int32 r = std::max(0, step - blocks + 1); r < rows && r <= step; ++r) {
            const int32 block = step - r;
            if (r == 0)
                waitForAbove(block);
            const int32 from = block * kBlock;
            const int32 to = std::min(from + kBlock, fColumns);
            HalftoneSpan(first + r, from, to, states[r]);
            if (block == blocks - 1)
                FinishRow(first + r, states[r]);
        }
        const int32 lastBlock = step - (rows - 1);
        if (lastBlock >= 0 && (lastBlock % kStepsPerReport == 0 || lastBlock == blocks - 1))
            afterProgress(std::min((lastBlock + 1) * kBlock, fColumns));
    }
}

void Halftoner::RunSerial(RowListener* listener)
{
    for (int32 band = 0; band < BandCount(); ++band) {
        HalftoneBand(
            band, [](int32) {}, [](int32) {});
        if (listener == nullptr)
            continue;
        for (int32 y = band * kBandRows; y < std::min(fRows, (band + 1) * kBandRows); ++y)
            listener->RowHalftoned(y, 0);
    }
}

// Threads take bands in order. A band reports how far its last row got in a ring of
// slots, one per band in flight: bands finish in order, so a slot is taken over only once
// nobody waits on the band that used it before.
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
            const int32 band = fNextBand.fetch_add(1, std::memory_order_relaxed);
            if (band >= fHalftoner.BandCount())
                return;
            HalftoneBand(band);
            if (fListener == nullptr)
                continue;
            const int32 end = std::min(fHalftoner.fRows, (band + 1) * kBandRows);
            for (int32 y = band * kBandRows; y < end; ++y)
                fListener->RowHalftoned(y, worker);
        }
    }

private:
    static constexpr uint32 kNotStarted = 0xFFFFFFFF;

    struct alignas(kCacheLine) Slot {
        // The band in the high half, the columns its last row has finished in the low half.
        std::atomic<uint64> progress{~uint64(0)};
    };

    static uint64 Progress(int32 band, int32 columns)
    {
        return uint64(uint32(band)) << 32 | uint32(columns);
    }

    Slot& SlotOf(int32 band) { return fSlots[size_t(band % fSlotCount)]; }

    void HalftoneBand(int32 band)
    {
        const int32 columns = fHalftoner.fColumns;
        Slot& mine = SlotOf(band);
        mine.progress.store(Progress(band, 0), std::memory_order_release);
        mine.progress.notify_all();
        // Past the last column once the band above is done; the first band waits on nothing.
        int32 open = band == 0 ? columns + 1 : 0;
        const int8* const above = fHalftoner.ErrorRow(band * kBandRows);
        auto waitForAbove = [&](int32 block) {
            // Pixel x needs the row above past column x + 2.
            const int32 needed = std::min((block + 1) * kBlock + 2, columns + 1);
            if (needed > open)
                open = WaitUntilDone(band - 1, needed);
            // The row above comes from another core: fetch its error cells ahead.
            const int32 ahead = (block + 4) * kBlock;
            if (ahead % kCellsPerLine == 0 && ahead < open)
                __builtin_prefetch(above + ahead);
        };
        auto report = [&](int32 done) {
            mine.progress.store(Progress(band, done), std::memory_order_release);
            mine.progress.notify_all();
        };
        fHalftoner.HalftoneBand(band, waitForAbove, report);
    }

    // Waits until the last row of band has finished `needed` columns (all of them when
    // needed is past the row's end), and returns how many it has finished.
    int32 WaitUntilDone(int32 band, int32 needed)
    {
        const uint64 expected = uint32(band);
        Slot& slot = SlotOf(band);
        for (int spins = 0;; ++spins) {
            const uint64 progress = slot.progress.load(std::memory_order_acquire);
            if ((progress >> 32) == expected) {
                const int32 done = int32(uint32(progress));
                if (done >= needed || done == fHalftoner.fColumns)
                    return done == fHalftoner.fColumns ? done + 1 : done;
            }
            if (spins < kSpinsBeforeSleep)
                Pause();
            else
                slot.progress.wait(progress, std::memory_order_acquire);
        }
    }

    const Halftoner& fHalftoner;
    RowListener* fListener;
    int fSlotCount;
    std::unique_ptr<Slot[]> fSlots;
    std::atomic<int32> fNextBand{0};
};

status_t Halftoner::Run(int threadCount, RowListener* listener)
{
    if (fRows == 0 || fColumns == 0)
        return B_OK;
    const int threads = std::clamp(threadCount, 1, int(std::min<int32>(BandCount(), kMaxThreads)));
    if (AllocateErrorRows(threads) != B_OK)
        return B_NO_MEMORY;
    if (threads == 1) {
        RunSerial(listener);
        return B_OK;
    }

    Wavefront wavefront(*this, listener, threads);
    std::unique_ptr<std::thread[]> helpers(new (std::nothrow) std::thread[size_t(threads - 1)]);
    if (!wavefront.IsReady() || !helpers)
        return B_NO_MEMORY;
    // Whatever number of helpers starts, the page gets done: this thread works too.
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
