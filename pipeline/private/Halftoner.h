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
class Halftoner
{
public:
    // Told of each row once it is final, on the thread that halftoned it; worker is an
    // index below the thread count given to Run.
    class RowListener
    {
    public:
        virtual ~RowListener() = default;
        virtual void RowHalftoned(int32 y, int worker) = 0;
    };

    explicit Halftoner(const PixelBuffer& page);
    ~Halftoner();
    Halftoner(const Halftoner&) = delete;
    Halftoner& operator=(const Halftoner&) = delete;

    // Halftones the page on up to threadCount threads, the calling one included. Returns
    // B_NO_MEMORY, with the page untouched, when its work buffers cannot be had.
    status_t Run(int threadCount, RowListener* listener = nullptr);

private:
    struct RowState;
    // Pixels is how the page's layout reads and writes pixels; the page is halftoned with
    // one of them, chosen once.
    template <typename Pixels> struct Lane;
    template <typename Pixels> class Wavefront;
    struct AlignedDelete {
        void operator()(int8* cells) const;
    };

    status_t AllocateErrorRows(int threads);
    int8* ErrorRow(int32 y) const;
    int32 BandCount() const;
    int32 BlockCount() const;
    // Sweeps the rows of band b. Before it works on block j of the band's first row it
    // asks waitForAbove(j); afterProgress(columns) tells how far its last row got.
    template <typename Pixels, typename Wait, typename Report>
    void HalftoneBand(int32 band, Wait waitForAbove, Report afterProgress) const;
    template <typename Pixels>
    bool PrepareLane(int32 y, int32 block, const RowState& state, Lane<Pixels>& lane) const;
    template <typename Pixels> bool IsBilevelBand(int32 band) const;
    bool CarriesNoError(int32 y) const;
    void PassFreeBand(int32 band) const;
    void FinishRow(int32 y, const RowState& state) const;
    template <typename Pixels> status_t RunOn(int threads, RowListener* listener);
    template <typename Pixels> void RunSerial(RowListener* listener);

    PixelBuffer fPage;
    int32 fColumns;
    int32 fRows;
    int32 fErrorRowLength;
    int32 fErrorRowCount = 0;
    std::unique_ptr<int8[], AlignedDelete> fErrors;
};
