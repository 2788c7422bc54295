#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <Bitmap.h>
#include <DataIO.h>

#include "pipeline/BJCCommandWriter.h"
#include "pipeline/JobWriter.h"
#include "pipeline/RasterSheet.h"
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
    explicit Page(bool dotted) : fBits(11 * 5 * 4, 0xFF)
    {
        if (dotted) {
            for (int x : {0, 1, 8})
                memset(&fBits[size_t(11 + x) * 4], 0, 3);
        }
    }
    // Halftoning works in place, so every send gets a fresh page.
    PixelBuffer Pixels() { return {fBits.data(), 11 * 4, 11, 5}; }

private:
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

// The bytes of a job of two pages, the dotted one and then the white one; every collated
// copy after the first is reported once.
Bytes PrintDottedThenWhite(int copies, Collation collation = Collation::kCollated)
{
    BMallocIO sink;
    JobWriter output(&sink, 360, 360, EncodingThreads::kAllIdleCores);
    EXPECT_EQ(output.SetCopies(copies, collation), B_OK);
    Page dotted(true);
    Page white(false);
    EXPECT_EQ(output.SendPage(dotted.Pixels(), NeverCanceled), B_OK);
    EXPECT_EQ(output.SendPage(white.Pixels(), NeverCanceled), B_OK);
    int furtherCopies = 0;
    EXPECT_EQ(output.Finish(NeverCanceled, [&furtherCopies] { furtherCopies++; }), B_OK);
    EXPECT_EQ(output.PagesSent(), 2);
    EXPECT_EQ(furtherCopies, collation == Collation::kCollated ? copies - 1 : 0);
    return Written(sink);
}

} // namespace

TEST(JobWriterTest, SendsTheDriversBytesForThePageBitmap)
{
    EXPECT_EQ(PrintDottedThenWhite(1), Concat({&kBJCInitialisation, &kDottedPage, &kWhitePage}));
}

TEST(JobWriterTest, EveryCollatedCopyStartsWithTheInitialisation)
{
    EXPECT_EQ(PrintDottedThenWhite(3),
              Concat({&kBJCInitialisation, &kDottedPage, &kWhitePage, &kBJCInitialisation,
                      &kDottedPage, &kWhitePage, &kBJCInitialisation, &kDottedPage, &kWhitePage}));
}

TEST(JobWriterTest, UncollatedCopiesRepeatEachPage)
{
    EXPECT_EQ(PrintDottedThenWhite(2, Collation::kUncollated),
              Concat({&kBJCInitialisation, &kDottedPage, &kDottedPage, &kWhitePage, &kWhitePage}));
}

// A job loop of its own, as the driver's, writes each page straight to its writer.
TEST(JobWriterTest, WritesAPageForAJobLoopOfItsOwn)
{
    for (CopyStart start : {CopyStart::kFirstPage, CopyStart::kLaterPage}) {
        BMallocIO sink;
        BJCCommandWriter writer(&sink);
        Page dotted(true);
        EXPECT_EQ(JobWriter::WritePage(dotted.Pixels(), start, PrintMode{}, writer), B_OK);
        EXPECT_EQ(Written(sink), start == CopyStart::kFirstPage
                                     ? Concat({&kBJCInitialisation, &kDottedPage})
                                     : kDottedPage);
    }
}

TEST(JobWriterTest, ACanceledJobSendsNoFurtherPageOrCopy)
{
    BMallocIO sink;
    JobWriter output(&sink, 360, 360, EncodingThreads::kAllIdleCores);
    ASSERT_EQ(output.SetCopies(2, Collation::kCollated), B_OK);
    Page dotted(true);
    ASSERT_EQ(output.SendPage(dotted.Pixels(), NeverCanceled), B_OK);
    EXPECT_EQ(output.Finish([] { return true; }, Uncounted), B_CANCELED);
    EXPECT_EQ(Written(sink), Concat({&kBJCInitialisation, &kDottedPage}));

    JobWriter canceled(&sink, 360, 360, EncodingThreads::kBesideARasterizer);
    Page again(true);
    EXPECT_EQ(canceled.SendPage(again.Pixels(), [] { return true; }), B_CANCELED);
    EXPECT_EQ(canceled.WhatFailed(), JobWriter::Failure::kCancelled);
    EXPECT_EQ(Written(sink), Concat({&kBJCInitialisation, &kDottedPage}));
}

TEST(JobWriterTest, AFailedWriteSticks)
{
    FailingSink sink;
    JobWriter output(&sink, 360, 360, EncodingThreads::kAllIdleCores);
    ASSERT_EQ(output.SetCopies(2, Collation::kCollated), B_OK);
    Page first(true);
    Page second(true);
    EXPECT_EQ(output.SendPage(first.Pixels(), NeverCanceled), B_IO_ERROR);
    EXPECT_EQ(output.SendPage(second.Pixels(), NeverCanceled), B_IO_ERROR);
    EXPECT_EQ(output.Finish(NeverCanceled, Uncounted), B_IO_ERROR);
    EXPECT_EQ(output.PagesSent(), 0);
    EXPECT_EQ(output.WhatFailed(), JobWriter::Failure::kOutput);
}

// Rows placed on a sheet of 6 by 3 dots (7 by 4 bytes) keep their place; everything else,
// the rows skipped, the columns beside them and the rows after the last, is white, also on
// memory left from a sheet before.
TEST(RasterSheetTest, PlacesRowsOnAWhiteSheet)
{
    RasterSheet sheet;
    ASSERT_EQ(sheet.Start(10, 10), B_OK);
    PixelBuffer old = sheet.Finish();
    std::fill_n(old.bits, 11 * 11, 0x00);
    ASSERT_EQ(sheet.Start(6, 3), B_OK);
    memset(sheet.PlaceRow(1, 2, 3), 0x10, 3);
    memset(sheet.PlaceRow(2, 0, 7), 0x20, 7);
    const PixelBuffer page = sheet.Finish();
    EXPECT_EQ(page.bytesPerRow, 7);
    EXPECT_EQ(page.columns, 7);
    EXPECT_EQ(page.rows, 4);
    EXPECT_EQ(page.layout, PixelLayout::kGray8);
    const Bytes expected{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, //
                         0xFF, 0xFF, 0x10, 0x10, 0x10, 0xFF, 0xFF, //
                         0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, //
                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(page.bits, page.bits + expected.size()), expected);
}

// A colour sheet of 2 by 1 dots (3 by 2 pixels, four bytes each) on the memory of a larger
// gray one: the RGB row's pixels in the 32-bit layout, white 0xFF bytes around them.
TEST(RasterSheetTest, PlacesRgbRowsOnAColourSheet)
{
    RasterSheet sheet;
    ASSERT_EQ(sheet.Start(10, 10), B_OK);
    std::fill_n(sheet.Finish().bits, 11 * 11, 0x00);
    ASSERT_EQ(sheet.Start(2, 1, PixelLayout::kBGRX32), B_OK);
    const Bytes rgb{0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    sheet.PlaceRgbRow(1, 1, 2, rgb.data());
    const PixelBuffer page = sheet.Finish();
    EXPECT_EQ(page.bytesPerRow, 12);
    EXPECT_EQ(page.columns, 3);
    EXPECT_EQ(page.rows, 2);
    EXPECT_EQ(page.layout, PixelLayout::kBGRX32);
    const Bytes expected{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xFF, 0xFF, 0xFF, 0xFF, 0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0xFF};
    EXPECT_EQ(Bytes(page.bits, page.bits + expected.size()), expected);
}

TEST(RasterSheetTest, RefusesASheetLargerThanTheLargestBitmap)
{
    RasterSheet sheet;
    EXPECT_EQ(sheet.Start(BBitmap::kMaxDimension, 10), B_BAD_DATA);
    EXPECT_EQ(sheet.Start(-1, 10), B_BAD_DATA);
}
