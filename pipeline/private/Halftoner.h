#pragma once

#include <memory>

#include <SupportDefs.h>

#include "pipeline/PixelBuffer.h"

// Burkes error diffusion, in place: every processed pixel becomes black (00 00 00) or white
// (FF FF FF) by its gray level 0.3 red + 0.59 green + 0.11 blue plus the error carried to
// it; the fourth byte is never written. On a gray page a byte v has the level of (v, v, v)
// and becomes 00 or FF, so that a gray page and its 32-bit form get the same dots. Errors
// go 8/32 and 4/32 to the two pixels on the right and 2, 4, 8, 4, 2 thirty-seconds to the
// five below, each share truncated on its own.
//
// Rows run as a wavefront: row y may work on column x once row y - 1 is past column x + 2.
// A thread takes a band of rows and sweeps them together, each row two blocks behind the
// one above, so that only the first row of a band waits on another thread. A band of black
// and white pixels with no error carried into it, most bands of a page of text, stays as it
// is without a sweep. The result is the same for any number of threads.
//
// A page may also come as several gray planes, each diffused on its own, that a source
// makes a band at a time as the wavefront reaches it: one thread takes a band's rows of
// every plane, so that the planes are never all in memory at once. A band's planes that need
// diffusion go side by side, two rows of each in a vector of 16-bit lanes; on several
// threads only those that are not black and white, each waiting on its own plane of the band
// above, and then the rest plane after plane.
class Halftoner
{
public:
    static constexpr int32 kBandRows = 4;
    static constexpr int kMaxPlanes = 4;

    // Told of each row once it is final, on the thread that halftoned it; worker is an
    // index below the thread count given to Run.
    class RowListener
    {
    public:
        virtual ~RowListener() = default;
        virtual void RowHalftoned(int32 y, int worker) = 0;
    };

    // Makes the bands of a page of planes and takes them back halftoned, on the thread that
    // halftones them (worker as for RowListener).
    class BandSource
    {
    public:
        virtual ~BandSource() = default;
        // Points planes[p] at rows first to first + count - 1 of plane p, in the gray
        // layout, planes[p].Row(0) being row first, and returns the planes it knows to hold
        // only 00 and FF there, bit p for plane p; the others are looked at.
        virtual uint32 MakeBand(int32 first, int32 count, int worker, PixelBuffer* planes) = 0;
        // The band's rows of every plane are final.
        virtual void BandHalftoned(int32 first, int32 count, int worker,
                                   const PixelBuffer* planes) = 0;
    };

    explicit Halftoner(const PixelBuffer& page);
    // A page of planeCount (at most kMaxPlanes) gray planes of columns by rows pixels, of
    // which the first columns - 2 of the first rows - 2 rows are processed, as of a page.
    Halftoner(int32 columns, int32 rows, int planeCount, BandSource& source);
    ~Halftoner();
    Halftoner(const Halftoner&) = delete;
    Halftoner& operator=(const Halftoner&) = delete;

    // Halftones the page on up to threadCount threads, the calling one included; a page of
    // planes tells its source of each band instead of a listener. Returns B_NO_MEMORY, with
    // the page untouched, when its work buffers cannot be had.
    status_t Run(int threadCount, RowListener* listener = nullptr);

private:
    class PageSource;
    struct Band;
    struct BandRows;
    struct RowState;
    // Pixels is how the page's layout reads and writes pixels; the page is halftoned with
    // one of them, chosen once.
    template <typename Pixels> struct Lane;
    template <typename Pixels> class Wavefront;
    struct AlignedDelete {
        void operator()(int8* cells) const;
    };

    status_t AllocateErrorRows(int threads);
    int8* ErrorRow(int plane, int32 y) const;
    int32 BandCount() const;
    int32 BlockCount() const;
    Band MakeBand(BandSource& source, int32 band, int worker) const;
    template <typename Pixels> bool IsBilevel(const Band& band, int plane) const;
    // Sweeps a plane's rows of band. Before it works on block j of the band's first row it
    // asks waitForAbove(j); afterProgress(columns) tells how far its last row got.
    template <typename Pixels, typename Wait, typename Report>
    void HalftoneBand(const Band& band, int plane, Wait waitForAbove, Report afterProgress) const;
    // Sweeps the band's rows of every plane in busy (bit p for plane p) together, waiting and
    // telling its progress as HalftoneBand does.
    template <typename Wait, typename Report>
    void HalftonePlanes(const Band& band, uint32 busy, Wait waitForAbove,
                        Report afterProgress) const;
    template <typename Pixels>
    bool PrepareLane(const BandRows& rows, int32 row, int32 block, const RowState& state,
                     Lane<Pixels>& lane) const;
    bool CarriesNoError(int plane, int32 y) const;
    void PassFreeBand(const Band& band, int plane) const;
    void FinishRow(int8* next, const RowState& state) const;
    template <typename Pixels> status_t RunOn(int threads, BandSource& source);
    template <typename Pixels> void RunSerial(BandSource& source);

    PixelBuffer fPage;
    BandSource* fSource = nullptr;
    PixelLayout fLayout;
    int fPlaneCount;
    int32 fColumns;
    int32 fRows;
    int32 fErrorRowLength;
    int32 fErrorRowCount = 0;
    size_t fErrorPlaneCells = 0;
    std::unique_ptr<int8[], AlignedDelete> fErrors;
};
