#include "private/Halftoner.h"

#include <algorithm>
#include <atomic>
#include <bit>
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
// error chain and tested at once for the black-and-white shortcut.
constexpr int32 kBlock = 16;
// Blocks a row of a band runs behind the row above it.
constexpr int32 kRowSkew = 2;
// Steps of a band between two reports of its progress.
constexpr int32 kStepsPerReport = 2;
// A band waits on the band above by spinning a while, then asleep, so that a core taken by
// another process does not leave the others spinning.
constexpr int kSpinsBeforeSleep = 16384;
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

// Black and white pixels with no error carried to them stay as they are and spread nothing
// (black's error is 0, white's too small to leave a share), so runs of them need no work
// beyond clearing the error they pass on below. Text pages are almost all such runs.
static_assert(Gray(0, 0, 0) == 0);

// The pixels of the 32-bit layout: their gray levels, black-and-white runs, and a pixel set
// black or white with its fourth byte kept.
struct BGRX32Pixels {
    static constexpr int32 kBytes = 4;

    static inline __attribute__((always_inline)) bool IsGray(const unsigned char* pixels,
                                                             int32 count)
    {
        bool gray = true;
        for (int32 i = 0; i < count; ++i)
            gray &= (pixels[4 * i] == pixels[4 * i + 1]) & (pixels[4 * i + 1] == pixels[4 * i + 2]);
        return gray;
    }

    static inline __attribute__((always_inline)) bool IsBilevel(const unsigned char* pixels,
                                                                int32 count)
    {
        uint32 mixed = 0;
        for (int32 i = 0; i < count; ++i) {
            uint32 pixel;
            std::memcpy(&pixel, pixels + 4 * i, sizeof(pixel));
            // 1 for black, 0 for white, above 1 for any other colour.
            mixed |= uint32(((pixel + 1) & kColourBytes) > 1);
        }
        return mixed == 0;
    }

    static inline __attribute__((always_inline)) void
    Levels(const unsigned char* pixels, const int8* carried, int32* level, int32 count)
    {
        if (IsGray(pixels, count)) {
            for (int32 i = 0; i < count; ++i)
                level[i] = kGrayLevels.level[pixels[4 * i]] + carried[i];
        } else {
            for (int32 i = 0; i < count; ++i)
                level[i] = Gray(pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]) + carried[i];
        }
    }

    // white is all ones for white, 0 for black.
    static inline void Set(unsigned char* pixel, uint32 white)
    {
        uint32 value;
        std::memcpy(&value, pixel, sizeof(value));
        value = (value & ~kColourBytes) | (white & kColourBytes);
        std::memcpy(pixel, &value, sizeof(value));
    }
};

// The pixels of the gray layout: each byte is its own level, white FF and black 00.
struct Gray8Pixels {
    static constexpr int32 kBytes = 1;

    static inline __attribute__((always_inline)) bool IsBilevel(const unsigned char* pixels,
                                                                int32 count)
    {
        uint32 mixed = 0;
        for (int32 i = 0; i < count; ++i)
            mixed |= uint32(uint8(pixels[i] + 1) > 1);
        return mixed == 0;
    }

    static inline __attribute__((always_inline)) void
    Levels(const unsigned char* pixels, const int8* carried, int32* level, int32 count)
    {
        for (int32 i = 0; i < count; ++i)
            level[i] = kGrayLevels.level[pixels[i]] + carried[i];
    }

    static inline void Set(unsigned char* pixel, uint32 white) { *pixel = uint8(white); }
};

inline __attribute__((always_inline)) bool IsClear(const int8* errors, int32 count)
{
    int32 carried = 0;
    for (int32 i = 0; i < count; ++i)
        carried |= errors[i];
    return carried == 0;
}

template <typename Pixels>
inline __attribute__((always_inline)) bool IsBilevelAndClear(const unsigned char* pixels,
                                                             const int8* errors, int32 count)
{
    return IsClear(errors, count) && Pixels::IsBilevel(pixels, count);
}

} // namespace

// The error a row carries between blocks: to the two pixels on its right, and to the four
// cells below it that still wait for shares (columns x - 2 to x + 1 at pixel x).
struct Halftoner::RowState {
    int32 right1 = 0;
    int32 right2 = 0;
    int32 below[4] = {0, 0, 0, 0};

    bool IsClear() const
    {
        return (right1 | right2 | below[0] | below[1] | below[2] | below[3]) == 0;
    }
};

// A band of rows as a thread halftones it: where each plane's rows are, and the planes its
// source knows to be black and white.
struct Halftoner::Band {
    int32 index;
    int32 first;
    int32 count;
    uint32 knownBilevel;
    PixelBuffer planes[kMaxPlanes];
};

// The one plane of a page given whole: its bands are its own rows, halftoned in place.
class Halftoner::PageSource : public BandSource
{
public:
    PageSource(const PixelBuffer& page, RowListener* listener) : fPage(page), fListener(listener) {}

    uint32 MakeBand(int32 first, int32 count, int, PixelBuffer* planes) override
    {
        planes[0] = {fPage.Row(first), fPage.bytesPerRow, fPage.columns, count, fPage.layout};
        return 0;
    }

    void BandHalftoned(int32 first, int32 count, int worker, const PixelBuffer*) override
    {
        if (fListener != nullptr)
            for (int32 y = first; y < first + count; ++y)
                fListener->RowHalftoned(y, worker);
    }

private:
    PixelBuffer fPage;
    RowListener* fListener;
};

// One row's block in a step of a band's sweep: its pixels, the errors carried into them
// from the row above, the error row below it, and the error it carries along the row, kept
// in locals while the block is worked on.
template <typename Pixels> struct Halftoner::Lane {
    unsigned char* pixels;
    const int8* current;
    int8* next;
    int32 count;
    int32 right1, right2, below0, below1, below2, below3;
    // The gray level and the error from the row above, ahead of the chain.
    int32 level[kBlock];

    void Load(const RowState& state)
    {
        right1 = state.right1;
        right2 = state.right2;
        below0 = state.below[0];
        below1 = state.below[1];
        below2 = state.below[2];
        below3 = state.below[3];
    }

    void Store(RowState& state) const
    {
        state.right1 = right1;
        state.right2 = right2;
        state.below[0] = below0;
        state.below[1] = below1;
        state.below[2] = below2;
        state.below[3] = below3;
    }

    // Whole blocks, the common case, have a count the compiler knows.
    void ComputeLevels()
    {
        if (count == kBlock)
            ComputeLevels(kBlock);
        else
            ComputeLevels(count);
    }

    inline __attribute__((always_inline)) void ComputeLevels(int32 n)
    {
        Pixels::Levels(pixels, current, level, n);
    }

    inline void Step(int32 i)
    {
        const Decision& decision = kDecisions.entry[level[i] + right1 - kLowestT];
        Pixels::Set(pixels + Pixels::kBytes * i, uint32(int32(decision.white)));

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
};

namespace
{

// A band's busy planes are swept two rows at a time in vectors of eight 16-bit lanes, the
// planes of the upper row in the low four lanes and those of the lower row in the high
// four; a level, an error and its shares all fit in 16 bits. Pixels and errors go between
// the rows and the lanes sixteen columns at once, by interleaving, not lane by lane.
using Bytes = int8 __attribute__((vector_size(16)));
using Words = int16 __attribute__((vector_size(16)));
using UnsignedWords = uint16 __attribute__((vector_size(16)));
using Dwords = int32 __attribute__((vector_size(16)));
using Qwords = int64 __attribute__((vector_size(16)));
constexpr int kLanes = 2 * Halftoner::kMaxPlanes;

// The interleavings of the unpack instructions.
inline Bytes LowBytes(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline Bytes HighBytes(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}

inline Bytes LowWords(Bytes a, Bytes b)
{
    return Bytes(__builtin_shufflevector(Words(a), Words(b), 0, 8, 1, 9, 2, 10, 3, 11));
}

inline Bytes HighWords(Bytes a, Bytes b)
{
    return Bytes(__builtin_shufflevector(Words(a), Words(b), 4, 12, 5, 13, 6, 14, 7, 15));
}

inline Bytes LowDwords(Bytes a, Bytes b)
{
    return Bytes(__builtin_shufflevector(Dwords(a), Dwords(b), 0, 4, 1, 5));
}

inline Bytes HighDwords(Bytes a, Bytes b)
{
    return Bytes(__builtin_shufflevector(Dwords(a), Dwords(b), 2, 6, 3, 7));
}

// Eight rows of sixteen bytes, one to a lane, become the lanes' bytes column by column:
// columns 2m and 2m + 1 in columns[m], each lane by lane.
inline void RowsToColumns(const Bytes (&rows)[kLanes], Bytes (&columns)[kLanes])
{
    Bytes pairs[kLanes];
    for (int i = 0; i < kLanes; i += 2) {
        pairs[i] = LowBytes(rows[i], rows[i + 1]);
        pairs[i + 1] = HighBytes(rows[i], rows[i + 1]);
    }
    Bytes quads[kLanes];
    for (int i = 0; i < kLanes; i += 4) {
        quads[i] = LowWords(pairs[i], pairs[i + 2]);
        quads[i + 1] = HighWords(pairs[i], pairs[i + 2]);
        quads[i + 2] = LowWords(pairs[i + 1], pairs[i + 3]);
        quads[i + 3] = HighWords(pairs[i + 1], pairs[i + 3]);
    }
    for (int m = 0; m < kLanes / 2; ++m) {
        columns[2 * m] = LowDwords(quads[m], quads[m + 4]);
        columns[2 * m + 1] = HighDwords(quads[m], quads[m + 4]);
    }
}

// The way back: the same interleaving leaves each pair of lanes' even columns in
// mixed[lane / 2] and their odd ones in mixed[lane / 2 + 4].
inline void ColumnsToRows(const Bytes (&columns)[kLanes], Bytes (&rows)[kLanes])
{
    Bytes mixed[kLanes];
    RowsToColumns(columns, mixed);
    for (int j = 0; j < kLanes / 2; ++j) {
        rows[2 * j] = LowBytes(mixed[j], mixed[j + 4]);
        rows[2 * j + 1] = HighBytes(mixed[j], mixed[j + 4]);
    }
}

inline Words LowUnsigned(Bytes bytes)
{
    return Words(LowBytes(bytes, Bytes{}));
}

inline Words HighUnsigned(Bytes bytes)
{
    return Words(HighBytes(bytes, Bytes{}));
}

inline Words LowSigned(Bytes bytes)
{
    return Words(LowBytes(bytes, bytes < 0));
}

inline Words HighSigned(Bytes bytes)
{
    return Words(HighBytes(bytes, bytes < 0));
}

// The low bytes of two vectors' lanes, which hold values a byte holds.
inline Bytes Narrow(Words low, Words high)
{
    return __builtin_shufflevector(Bytes(low), Bytes(high), 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                   22, 24, 26, 28, 30);
}

inline bool IsZero(Bytes bytes)
{
    const Qwords halves = Qwords(bytes);
    return (halves[0] | halves[1]) == 0;
}

// Gray pixels, whose levels lie in [0, 255], become their levels.
struct LevelBytes {
    uint8 level[256];
    constexpr LevelBytes() : level()
    {
        for (int v = 0; v < 256; ++v)
            level[v] = uint8(kGrayLevels.level[v]);
    }
};
constexpr LevelBytes kLevelBytes;

inline void ToLevels(unsigned char* pixels, int32 count)
{
#pragma GCC unroll 8
    for (int32 x = 0; x < count; ++x)
        pixels[x] = kLevelBytes.level[pixels[x]];
}

// A lane's row in a step of the sweep: its block's pixels, the errors carried into them and
// where the errors below them go (from two columns left), count columns of each. A lane
// with no work has count 0: it reads zeros and writes nothing.
struct LaneBlock {
    unsigned char* pixels;
    const int8* current;
    int8* next;
    int32 count;
};

inline Bytes LoadBlock(const void* from, int32 count)
{
    Bytes bytes{};
    if (count == kBlock)
        std::memcpy(&bytes, from, sizeof(bytes));
    else if (count > 0)
        std::memcpy(&bytes, from, size_t(count));
    return bytes;
}

inline void StoreBlock(void* to, Bytes bytes, int32 count)
{
    if (count == kBlock)
        std::memcpy(to, &bytes, sizeof(bytes));
    else if (count > 0)
        std::memcpy(to, &bytes, size_t(count));
}

// Two rows of a band's busy planes, one plane to a lane. A lane does what Lane::Step does;
// a share is truncated toward zero as the table's division does, which a plain arithmetic
// shift of a negative error would not. A lane whose row has not begun reads zeros and stays
// clear; one whose row has ended writes nowhere.
struct RowPair {
    Words right1{}, right2{}, below0{}, below1{}, below2{}, below3{};
    // What the lower cells hold where a row's last block ends.
    Words end0{}, end1{};
    Words level[kBlock];
    Words white[kBlock];
    Words down[kBlock];

    bool IsClear() const
    {
        return IsZero(Bytes(right1 | right2 | below0 | below1 | below2 | below3));
    }

    inline __attribute__((always_inline)) void Step(int32 i)
    {
        const Words t = level[i] + right1;
        white[i] = t > 127;
        // 255 off a white pixel's level; a negative error raised so that a shift truncates it.
        const Words error = t - Words(UnsignedWords(white[i]) >> 8);
        const UnsignedWords negative = UnsignedWords(error >> 15);
        const Words quarter = (error + Words(negative >> 14)) >> 2;
        const Words eighth = (error + Words(negative >> 13)) >> 3;
        const Words sixteenth = (error + Words(negative >> 12)) >> 4;
        right1 = right2 + quarter;
        right2 = eighth;
        down[i] = below0 + sixteenth;
        below0 = below1 + eighth;
        below1 = below2 + quarter;
        below2 = below3 + eighth;
        below3 = sixteenth;
    }

    // A block whose lanes are all black and white with no error carried to them leaves its
    // pixels as they are and passes zeros below.
    void Sweep(const LaneBlock (&lanes)[kLanes])
    {
        Bytes pixels[kLanes];
        Bytes carried[kLanes];
        Bytes mixed{};
        int32 shortest = kBlock;
        for (int k = 0; k < kLanes; ++k) {
            pixels[k] = LoadBlock(lanes[k].pixels, lanes[k].count);
            carried[k] = LoadBlock(lanes[k].current, lanes[k].count);
            mixed |= ~((pixels[k] == 0) | (pixels[k] == -1)) | carried[k];
            if (lanes[k].count > 0)
                shortest = std::min(shortest, lanes[k].count);
        }
        if (IsZero(mixed) && IsClear()) {
            for (const LaneBlock& lane : lanes)
                StoreBlock(lane.next, Bytes{}, lane.count);
            end0 = end1 = Words{};
            return;
        }
        Bytes columns[kLanes];
        Bytes carriedColumns[kLanes];
        RowsToColumns(pixels, columns);
        RowsToColumns(carried, carriedColumns);
        for (int m = 0; m < kLanes; ++m) {
            level[2 * m] = LowUnsigned(columns[m]) + LowSigned(carriedColumns[m]);
            level[2 * m + 1] = HighUnsigned(columns[m]) + HighSigned(carriedColumns[m]);
        }
        // Only a row's last block is short, and only one row of the pair is at its last.
        if (shortest == kBlock) {
            for (int32 i = 0; i < kBlock; ++i)
                Step(i);
        } else {
            for (int32 i = 0; i < shortest; ++i)
                Step(i);
        }
        end0 = below0;
        end1 = below1;
        for (int32 i = shortest; i < kBlock; ++i)
            Step(i);
        StoreRows(white, lanes, &LaneBlock::pixels);
        StoreRows(down, lanes, &LaneBlock::next);
    }

    template <typename Target>
    static void StoreRows(const Words (&values)[kBlock], const LaneBlock (&lanes)[kLanes],
                          Target LaneBlock::*target)
    {
        Bytes columns[kLanes];
        for (int m = 0; m < kLanes; ++m)
            columns[m] = Narrow(values[2 * m], values[2 * m + 1]);
        Bytes rows[kLanes];
        ColumnsToRows(columns, rows);
        for (int k = 0; k < kLanes; ++k)
            StoreBlock(lanes[k].*target, rows[k], lanes[k].count);
    }
};

} // namespace

void Halftoner::AlignedDelete::operator()(int8* cells) const
{
    ::operator delete[](cells, std::align_val_t(kCacheLine));
}

Halftoner::Halftoner(const PixelBuffer& page)
    : fPage(page), fLayout(page.layout), fPlaneCount(1), fColumns(page.ProcessedColumns()),
      fRows(page.ProcessedRows()),
      fErrorRowLength((page.columns - 1 + 2 * kErrorMargin + kCellsPerLine - 1) / kCellsPerLine *
                      kCellsPerLine)
{
}

Halftoner::Halftoner(int32 columns, int32 rows, int planeCount, BandSource& source)
    : Halftoner(PixelBuffer{nullptr, columns, columns, rows, PixelLayout::kGray8})
{
    fSource = &source;
    fPlaneCount = std::clamp(planeCount, 1, kMaxPlanes);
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

// Row y of a plane reads its error row y and fills error row y + 1, in a ring with room
// for every band in flight and one more, each row in cache lines of its own. Bands finish
// in order, so a row of the ring is taken over only once the band that read it is done.
// The ring's size is a power of two, so that finding a row is a mask.
status_t Halftoner::AllocateErrorRows(int threads)
{
    fErrorRowCount = int32(std::bit_ceil(uint32((threads + 2) * kBandRows)));
    fErrorPlaneCells = size_t(fErrorRowCount) * size_t(fErrorRowLength);
    const size_t cells = fErrorPlaneCells * size_t(fPlaneCount);
    fErrors.reset(static_cast<int8*>(
        ::operator new[](cells * sizeof(int8), std::align_val_t(kCacheLine), std::nothrow)));
    if (!fErrors)
        return B_NO_MEMORY;
    std::fill_n(fErrors.get(), cells, int8(0));
    return B_OK;
}

int8* Halftoner::ErrorRow(int plane, int32 y) const
{
    return fErrors.get() + size_t(plane) * fErrorPlaneCells +
           size_t(y & (fErrorRowCount - 1)) * size_t(fErrorRowLength) + kErrorMargin;
}

Halftoner::Band Halftoner::MakeBand(BandSource& source, int32 band, int worker) const
{
    Band made{band, band * kBandRows, std::min(kBandRows, fRows - band * kBandRows), 0, {}};
    made.knownBilevel = source.MakeBand(made.first, made.count, worker, made.planes);
    return made;
}

// Where each row of a plane's band reads its pixels and errors and writes the errors of the
// row below, found once for the band's sweep.
struct Halftoner::BandRows {
    unsigned char* pixels[kBandRows];
    const int8* current[kBandRows];
    int8* next[kBandRows];
};

// Sets up row `row` of the band's block, or skips it at once when it is black and white
// with no error carried into it: then it stays as it is, spreads nothing, and passes no
// error below. Returns false for a block that is done.
template <typename Pixels>
bool Halftoner::PrepareLane(const BandRows& rows, int32 row, int32 block, const RowState& state,
                            Lane<Pixels>& lane) const
{
    const int32 from = block * kBlock;
    lane.pixels = rows.pixels[row] + Pixels::kBytes * size_t(from);
    lane.current = rows.current[row] + from;
    lane.next = rows.next[row] + from;
    lane.count = std::min(kBlock, fColumns - from);
    const bool skipped =
        state.IsClear() &&
        (lane.count == kBlock ? IsBilevelAndClear<Pixels>(lane.pixels, lane.current, kBlock)
                              : IsBilevelAndClear<Pixels>(lane.pixels, lane.current, lane.count));
    if (skipped) {
        std::fill_n(lane.next - 2, lane.count, int8(0));
        return false;
    }
    lane.Load(state);
    lane.ComputeLevels();
    return true;
}

template <typename Pixels> bool Halftoner::IsBilevel(const Band& band, int plane) const
{
    if ((band.knownBilevel >> plane & 1) != 0)
        return true;
    for (int32 r = 0; r < band.count; ++r) {
        const unsigned char* const row = band.planes[plane].Row(r);
        int32 x = 0;
        for (; x + kBlock <= fColumns; x += kBlock)
            if (!Pixels::IsBilevel(row + Pixels::kBytes * size_t(x), kBlock))
                return false;
        if (!Pixels::IsBilevel(row + Pixels::kBytes * size_t(x), fColumns - x))
            return false;
    }
    return true;
}

bool Halftoner::CarriesNoError(int plane, int32 y) const
{
    const int8* const cells = ErrorRow(plane, y);
    return std::all_of(cells, cells + fColumns, [](int8 cell) { return cell == 0; });
}

// A band of black and white rows with no error carried into its first row leaves every
// pixel as it is and carries no error out of its last: only the error row below it is
// cleared.
void Halftoner::PassFreeBand(const Band& band, int plane) const
{
    int8* const below = ErrorRow(plane, band.first + band.count);
    std::fill(below - 2, below + fColumns, int8(0));
}

// The last two processed columns of the row below get their final shares here; the cells
// beyond them are never read.
void Halftoner::FinishRow(int8* next, const RowState& state) const
{
    next[fColumns - 2] = int8(state.below[0]);
    next[fColumns - 1] = int8(state.below[1]);
}

// At step k, row r of the band works on block k - 2r. Block j of a row needs the row above
// past column (j + 1) * kBlock + 1, which that row's block j + 1, done a step earlier,
// covers; so the blocks of a step are independent, and two of them run in lockstep, their
// error chains overlapping in the processor.
template <typename Pixels, typename Wait, typename Report>
void Halftoner::HalftoneBand(const Band& band, int plane, Wait waitForAbove,
                             Report afterProgress) const
{
    const int32 first = band.first;
    const int32 rows = band.count;
    const int32 blocks = BlockCount();
    BandRows where;
    for (int32 r = 0; r < rows; ++r) {
        where.pixels[r] = band.planes[plane].Row(r);
        where.current[r] = ErrorRow(plane, first + r);
        where.next[r] = ErrorRow(plane, first + r + 1);
    }
    RowState states[kBandRows];
    Lane<Pixels> lanes[2];
    const int32 steps = blocks + kRowSkew * (rows - 1);
    for (int32 step = 0; step < steps; ++step) {
        int pending = 0;
        int32 pendingRows[2];
        auto finish = [&](int32 r) {
            if (step - kRowSkew * r == blocks - 1)
                FinishRow(where.next[r], states[r]);
        };
        auto runPending = [&] {
            if (pending == 2 && lanes[0].count == kBlock && lanes[1].count == kBlock) {
                for (int32 i = 0; i < kBlock; ++i) {
                    lanes[0].Step(i);
                    lanes[1].Step(i);
                }
            } else {
                for (int p = 0; p < pending; ++p)
                    for (int32 i = 0; i < lanes[p].count; ++i)
                        lanes[p].Step(i);
            }
            for (int p = 0; p < pending; ++p) {
                lanes[p].Store(states[pendingRows[p]]);
                finish(pendingRows[p]);
            }
            pending = 0;
        };
        const int32 lowest = std::max(0, (step - blocks + kRowSkew) / kRowSkew);
        for (int32 r = lowest; r < rows && kRowSkew * r <= step; ++r) {
            const int32 block = step - kRowSkew * r;
            if (r == 0)
                waitForAbove(block);
            if (!PrepareLane(where, r, block, states[r], lanes[pending])) {
                finish(r);
                continue;
            }
            pendingRows[pending++] = r;
            if (pending == 2)
                runPending();
        }
        runPending();
        const int32 lastBlock = step - kRowSkew * (rows - 1);
        if (lastBlock >= 0 && (lastBlock % kStepsPerReport == 0 || lastBlock == blocks - 1))
            afterProgress(std::min((lastBlock + 1) * kBlock, fColumns));
    }
}

// The band's rows of the busy planes swept together on one thread, step by step as
// HalftoneBand sweeps one plane's, rows 0 and 1 in one pair of lanes and rows 2 and 3 in
// the other. Each busy plane's pixels are first turned into their levels in place (but for a
// plane known to be black and white, whose levels they are), which leaves 00 and FF as they
// are and makes 01 00, a pixel that prints black and spreads nothing: a block the sweep then
// passes as black and white gets the dots it would get.
template <typename Wait, typename Report>
void Halftoner::HalftonePlanes(const Band& band, uint32 busy, Wait waitForAbove,
                               Report afterProgress) const
{
    const int32 rows = band.count;
    const int32 blocks = BlockCount();
    int planes = 0;
    BandRows where[kMaxPlanes];
    for (int plane = 0; plane < fPlaneCount; ++plane) {
        if ((busy >> plane & 1) == 0)
            continue;
        for (int32 r = 0; r < rows; ++r) {
            where[planes].pixels[r] = band.planes[plane].Row(r);
            where[planes].current[r] = ErrorRow(plane, band.first + r);
            where[planes].next[r] = ErrorRow(plane, band.first + r + 1);
            if ((band.knownBilevel >> plane & 1) == 0)
                ToLevels(where[planes].pixels[r], fColumns);
        }
        ++planes;
    }
    RowPair pairs[kBandRows / 2];
    const int32 steps = blocks + kRowSkew * (rows - 1);
    for (int32 step = 0; step < steps; ++step) {
        if (step < blocks)
            waitForAbove(step);
        for (int pair = 0; 2 * pair < rows; ++pair) {
            // Only a lane's count is read before it is set, which a step's lanes get anew.
            LaneBlock lanes[kLanes];
            for (LaneBlock& lane : lanes)
                lane.count = 0;
            for (int half = 0; half < 2; ++half) {
                const int32 r = 2 * pair + half;
                const int32 block = step - kRowSkew * r;
                if (r >= rows || block < 0 || block >= blocks)
                    continue;
                const int32 from = block * kBlock;
                for (int k = 0; k < planes; ++k)
                    lanes[kMaxPlanes * half + k] = {
                        where[k].pixels[r] + from, where[k].current[r] + from,
                        where[k].next[r] + from - 2, std::min(kBlock, fColumns - from)};
            }
            pairs[pair].Sweep(lanes);
            for (int half = 0; half < 2; ++half) {
                const int32 r = 2 * pair + half;
                if (r >= rows || step - kRowSkew * r != blocks - 1)
                    continue;
                for (int k = 0; k < planes; ++k) {
                    where[k].next[r][fColumns - 2] = int8(pairs[pair].end0[kMaxPlanes * half + k]);
                    where[k].next[r][fColumns - 1] = int8(pairs[pair].end1[kMaxPlanes * half + k]);
                }
            }
        }
        const int32 lastBlock = step - kRowSkew * (rows - 1);
        if (lastBlock >= 0 && (lastBlock % kStepsPerReport == 0 || lastBlock == blocks - 1))
            afterProgress(std::min((lastBlock + 1) * kBlock, fColumns));
    }
}

// A free band carries no error into the next, whose error row is then not looked at.
template <typename Pixels> void Halftoner::RunSerial(BandSource& source)
{
    bool freeAbove[kMaxPlanes];
    std::fill_n(freeAbove, kMaxPlanes, true);
    for (int32 index = 0; index < BandCount(); ++index) {
        Band band = MakeBand(source, index, 0);
        uint32 busy = 0;
        for (int plane = 0; plane < fPlaneCount; ++plane) {
            const bool bilevel = IsBilevel<Pixels>(band, plane);
            if (bilevel)
                band.knownBilevel |= 1u << plane;
            freeAbove[plane] = bilevel && (freeAbove[plane] || CarriesNoError(plane, band.first));
            if (freeAbove[plane])
                PassFreeBand(band, plane);
            else
                busy |= 1u << plane;
        }
        if (std::popcount(busy) > 1)
            HalftonePlanes(
                band, busy, [](int32) {}, [](int32) {});
        else if (busy != 0)
            HalftoneBand<Pixels>(
                band, std::countr_zero(busy), [](int32) {}, [](int32) {});
        source.BandHalftoned(band.first, band.count, 0, band.planes);
    }
}

// Threads take bands in order. A band reports how far each plane's last row got in a ring
// of slots, one per band in flight: bands finish in order, so a slot is taken over only
// once nobody waits on the band that used it before.
template <typename Pixels> class Halftoner::Wavefront
{
public:
    Wavefront(const Halftoner& halftoner, BandSource& source, int threadCount)
        : fHalftoner(halftoner), fSource(source), fSlotCount(threadCount + 1),
          fSlots(new (std::nothrow) Slot[size_t(fSlotCount) * size_t(halftoner.fPlaneCount)])
    {
    }

    bool IsReady() const { return fSlots != nullptr; }

    void Work(int worker)
    {
        for (;;) {
            const int32 index = fNextBand.fetch_add(1, std::memory_order_relaxed);
            if (index >= fHalftoner.BandCount())
                return;
            Band band = fHalftoner.MakeBand(fSource, index, worker);
            if (!HalftonePlanesTogether(band))
                for (int plane = 0; plane < fHalftoner.fPlaneCount; ++plane)
                    HalftoneBand(band, plane);
            fSource.BandHalftoned(band.first, band.count, worker, band.planes);
        }
    }

private:
    struct alignas(kCacheLine) Slot {
        // The band in the high half, the columns its last row has finished in the low half.
        std::atomic<uint64> progress{~uint64(0)};
        // Waiters asleep on progress: a report wakes them only when there are any, as a
        // wake is a system call.
        std::atomic<int32> sleepers{0};
    };

    static uint64 Progress(int32 band, int32 columns)
    {
        return uint64(uint32(band)) << 32 | uint32(columns);
    }

    Slot& SlotOf(int plane, int32 band)
    {
        return fSlots[size_t(plane) * size_t(fSlotCount) + size_t(band % fSlotCount)];
    }

    // A band with several planes that are not black and white sweeps them side by side with
    // every other plane but those the band above left free, so that no plane waits until the
    // band above is done with it: a black and white plane with no error carried in passes
    // through its lanes unchanged, as it would pass free. Returns false, with nothing done,
    // for a band of fewer such planes.
    bool HalftonePlanesTogether(Band& band)
    {
        if (fHalftoner.fPlaneCount == 1)
            return false;
        uint32 mixed = 0;
        for (int plane = 0; plane < fHalftoner.fPlaneCount; ++plane) {
            if (fHalftoner.IsBilevel<Pixels>(band, plane))
                band.knownBilevel |= 1u << plane;
            else
                mixed |= 1u << plane;
        }
        if (std::popcount(mixed) < 2)
            return false;
        const int32 columns = fHalftoner.fColumns;
        uint32 busy = 0;
        int32 open[kMaxPlanes];
        for (int plane = 0; plane < fHalftoner.fPlaneCount; ++plane) {
            open[plane] = band.index == 0 ? Free(columns) : 0;
            Slot& mine = SlotOf(plane, band.index);
            if ((mixed >> plane & 1) == 0 && IsFree(plane, band.index - 1)) {
                fHalftoner.PassFreeBand(band, plane);
                Publish(mine, Progress(band.index, Free(columns)));
            } else {
                busy |= 1u << plane;
                Publish(mine, Progress(band.index, 0));
            }
        }
        auto waitForAbove = [&](int32 block) {
            const int32 needed = std::min((block + 1) * kBlock + 2, columns + 1);
            for (int plane = 0; plane < fHalftoner.fPlaneCount; ++plane)
                if ((busy >> plane & 1) != 0 && needed > open[plane])
                    open[plane] = WaitUntilDone(plane, band.index - 1, needed);
        };
        auto report = [&](int32 done) {
            for (int plane = 0; plane < fHalftoner.fPlaneCount; ++plane)
                if ((busy >> plane & 1) != 0)
                    Publish(SlotOf(plane, band.index), Progress(band.index, done));
        };
        fHalftoner.HalftonePlanes(band, busy, waitForAbove, report);
        return true;
    }

    // Whether a plane of a band is known free now, without a wait; the first band has a free
    // band above it.
    bool IsFree(int plane, int32 band)
    {
        if (band < 0)
            return true;
        const uint64 progress = SlotOf(plane, band).progress.load(std::memory_order_acquire);
        return progress == Progress(band, Free(fHalftoner.fColumns));
    }

    void HalftoneBand(const Band& band, int plane)
    {
        const int32 columns = fHalftoner.fColumns;
        Slot& mine = SlotOf(plane, band.index);
        Publish(mine, Progress(band.index, 0));
        // Past the last column once the band above is done; the first band waits on nothing.
        int32 open = band.index == 0 ? Free(columns) : 0;
        // A black and white band, the most of a page of text, checks once the band above
        // is done whether there is anything to do at all. A free band above carries no
        // error, so a run of them passes without reading error rows.
        if (fHalftoner.IsBilevel<Pixels>(band, plane)) {
            if (open == 0)
                open = WaitUntilDone(plane, band.index - 1, columns + 1);
            if (open == Free(columns) || fHalftoner.CarriesNoError(plane, band.first)) {
                fHalftoner.PassFreeBand(band, plane);
                Publish(mine, Progress(band.index, Free(columns)));
                return;
            }
        }
        const int8* const above = fHalftoner.ErrorRow(plane, band.first);
        auto waitForAbove = [&](int32 block) {
            // Pixel x needs the row above past column x + 2.
            const int32 needed = std::min((block + 1) * kBlock + 2, columns + 1);
            if (needed > open)
                open = WaitUntilDone(plane, band.index - 1, needed);
            // The row above comes from another core: fetch its error cells ahead.
            const int32 ahead = (block + 4) * kBlock;
            if (ahead % kCellsPerLine == 0 && ahead < open)
                __builtin_prefetch(above + ahead);
        };
        auto report = [&](int32 done) { Publish(mine, Progress(band.index, done)); };
        fHalftoner.HalftoneBand<Pixels>(band, plane, waitForAbove, report);
    }

    // What a free band reports and WaitUntilDone tells of it: past its last column and the
    // one after, which a band that did work reports once done.
    static int32 Free(int32 columns) { return columns + 2; }

    // Waits until the last row of a plane's band has finished `needed` columns (all of them
    // when needed is past the row's end), and returns how many it has finished: columns + 1
    // once the band is done, Free(columns) when it was free.
    int32 WaitUntilDone(int plane, int32 band, int32 needed)
    {
        const uint64 expected = uint32(band);
        Slot& slot = SlotOf(plane, band);
        for (int spins = 0;; ++spins) {
            const uint64 progress = slot.progress.load(std::memory_order_acquire);
            if ((progress >> 32) == expected) {
                const int32 done = int32(uint32(progress));
                if (done >= needed || done >= fHalftoner.fColumns)
                    return done == fHalftoner.fColumns ? done + 1 : done;
            }
            if (spins < kSpinsBeforeSleep) {
                Pause();
                continue;
            }
            // Counted before the last look, so that a report either is seen here or sees
            // the sleeper and wakes it.
            slot.sleepers.fetch_add(1, std::memory_order_seq_cst);
            if (slot.progress.load(std::memory_order_seq_cst) == progress)
                slot.progress.wait(progress, std::memory_order_acquire);
            slot.sleepers.fetch_sub(1, std::memory_order_relaxed);
        }
    }

    static void Publish(Slot& slot, uint64 progress)
    {
        slot.progress.store(progress, std::memory_order_seq_cst);
        if (slot.sleepers.load(std::memory_order_seq_cst) != 0)
            slot.progress.notify_all();
    }

    const Halftoner& fHalftoner;
    BandSource& fSource;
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
    PageSource page(fPage, listener);
    BandSource& source = fSource != nullptr ? *fSource : page;
    if (fLayout == PixelLayout::kGray8)
        return RunOn<Gray8Pixels>(threads, source);
    return RunOn<BGRX32Pixels>(threads, source);
}

template <typename Pixels> status_t Halftoner::RunOn(int threads, BandSource& source)
{
    if (threads == 1) {
        RunSerial<Pixels>(source);
        return B_OK;
    }

    Wavefront<Pixels> wavefront(*this, source, threads);
    std::unique_ptr<std::thread[]> helpers(new (std::nothrow) std::thread[size_t(threads - 1)]);
    if (!wavefront.IsReady() || !helpers)
        return B_NO_MEMORY;
    // Whatever number of helpers starts, the page gets done: this thread works too.
    int started = 0;
    for (; started < threads - 1; ++started) {
        try {
            helpers[size_t(started)] =
                std::thread(&Wavefront<Pixels>::Work, &wavefront, started + 1);
        } catch (const std::exception&) {
            break;
        }
    }
    wavefront.Work(0);
    for (int i = 0; i < started; ++i)
        helpers[size_t(i)].join();
    return B_OK;
}
