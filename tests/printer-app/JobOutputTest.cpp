#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <DataIO.h>

#include "JobOutput.h"
#include "tests/pipeline/BJCInitialisation.h"

namespace
{

using Bytes = std::vector<unsigned char>;

// The driver's page output for a white page bitmap of bounds (0, 0, 10, 4) with black at
// columns 0, 1 and 8 of row 1, after the printer's initialisation.
const Bytes kDottedPage{0x1B, 0x28, 0x62, 0x01, 0x00, 0x01, 0x0D, 0x1B, 0x28, 0x65, 0x02,
                        0x00, 0x00, 0x01, 0x1B, 0x28, 0x41, 0x04, 0x00, 0x4B, 0x01, 0xC0,
                        0x80, 0x0D, 0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, 0x02, 0x0C};
// The same bounds, all white.
const Bytes kWhitePage{0x1B, 0x28, 0x62, 0x01, 0x00, 0x01, 0x0D, 0x1B,
                       0x28, 0x65, 0x02, 0x00, 0x00, 0x03, 0x0C};

class Page
{
public:
    // Bounds of (0, 0, 10, 4) include both ends, hence 11 columns by 5 rows of 4 bytes, all white.
    explicit Page(bool dotted) : fBits(11 * 5 * 4, 0xFF)
    {
        // Row 1 starts at pixel 11, so column 8 is pixel 19, at byte 76. Three bytes go to 0 and
        // the fourth stays 0xFF.
        if (dotted) {
            for (int x : {0, 1, 8})
                memset(&fBits[size_t(11 + x) * 4], 0, 3);
        }
    }
    // Halftoning works in place, so every send gets a fresh page.
    PixelBuffer Pixels() { return {fBits.data(), 11 * 4, 10, 4}; }

private:
    // Pixels() points into this buffer, so the Page has to outlive the send.
    Bytes fBits;
};

Bytes Concat(std::initializer_list<const Bytes*> parts)
{
    Bytes all;
    for (const Bytes* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

Bytes Written(const BMallocIO& sink)
{
    const auto* data = static_cast<const unsigned char*>(sink.Buffer());
    return Bytes(data, data + sink.BufferLength());
}

class FailingSink : public BDataIO
{
public:
    ssize_t Write(const void*, size_t) override { return B_IO_ERROR; }
};

bool NeverCanceled()
{
    return false;
}

void Uncounted() {}

// The bytes of a job of two pages, the dotted one and then the white one; every copy after
// the first is reported once.
Bytes PrintDottedThenWhite(int copies)
{
    BMallocIO sink;
    JobOutput output(&sink, copies, 360, 360);
    Page dotted(true);
    Page white(false);
    EXPECT_EQ(output.SendPage(dotted.Pixels()), B_OK);
    EXPECT_EQ(output.SendPage(white.Pixels()), B_OK);
    int furtherCopies = 0;
    EXPECT_EQ(output.Finish(NeverCanceled, [&furtherCopies] { furtherCopies++; }), B_OK);
    EXPECT_EQ(output.PagesSent(), 2);
    EXPECT_EQ(furtherCopies, copies - 1);
    return Written(sink);
}

} // namespace

TEST(JobOutputTest, SendsTheDriversBytesForThePageBitmap)
{
    EXPECT_EQ(PrintDottedThenWhite(1), Concat({&kBJCInitialisation, &kDottedPage, &kWhitePage}));
}

TEST(JobOutputTest, EveryCopyStartsWithTheInitialisation)
{
    // Copies come out as whole jobs, both pages in order, rather than each page three times.
    EXPECT_EQ(PrintDottedThenWhite(3),
              Concat({&kBJCInitialisation, &kDottedPage, &kWhitePage, &kBJCInitialisation,
                      &kDottedPage, &kWhitePage, &kBJCInitialisation, &kDottedPage, &kWhitePage}));
}

TEST(JobOutputTest, ACanceledJobSendsNoFurtherCopy)
{
    BMallocIO sink;
    JobOutput output(&sink, 2, 360, 360);
    Page dotted(true);
    ASSERT_EQ(output.SendPage(dotted.Pixels()), B_OK);
    EXPECT_EQ(output.Finish([] { return true; }, Uncounted), B_CANCELED);
    EXPECT_EQ(Written(sink), Concat({&kBJCInitialisation, &kDottedPage}));
}

TEST(JobOutputTest, AFailedWriteSticks)
{
    FailingSink sink;
    JobOutput output(&sink, 2, 360, 360);
    Page first(true);
    Page second(true);
    EXPECT_EQ(output.SendPage(first.Pixels()), B_IO_ERROR);
    EXPECT_EQ(output.SendPage(second.Pixels()), B_IO_ERROR);
    EXPECT_EQ(output.Finish(NeverCanceled, Uncounted), B_IO_ERROR);
    EXPECT_EQ(output.PagesSent(), 0);
}
