/*
 * Checks RasterReader against streams made by CUPS and against damaged ones built from them by
 * hand. Most tests go through read_all, which alternates NextPage with one ReadRow for each row
 * the header announces and returns the status that ended it. A sound stream ends with
 * kNoMorePages; any other status comes with a text that the damage test compares.
 */
#include <string>
#include <vector>

#include <DataIO.h>
#include <Errors.h>
#include <gtest/gtest.h>

#include "cups/RasterReader.h"
#include "tests/cups/RasterStreams.h"

namespace
{

// One page that was read to its last row. The pixels are rows of bytesPerLine bytes without gaps.
struct ReadPage {
    RasterHeader header;
    std::vector<unsigned char> pixels;
};

// Reads every page; the status that ended the reading.
status_t read_all(const std::vector<unsigned char>& bytes, std::vector<ReadPage>* pages,
                  std::string* problem = nullptr)
{
    BMemoryIO input(bytes.data(), bytes.size());
    RasterReader reader(&input);
    status_t status;
    RasterHeader header;
    // A failed row sets the same status as a failed header, so the caller sees what really ended
    // the reading. The page it happened in is dropped, and pages holds only complete ones.
    while ((status = reader.NextPage(&header)) == B_OK) {
        ReadPage page{header,
                      std::vector<unsigned char>(size_t(header.bytesPerLine) * header.height)};
        for (uint32 y = 0; y < header.height && status == B_OK; y++)
            status = reader.ReadRow(page.pixels.data() + size_t(y) * header.bytesPerLine);
        if (status != B_OK)
            break;
        pages->push_back(std::move(page));
    }
    // The text is copied out here because the reader that holds it is gone when the function
    // returns.
    if (problem != nullptr)
        *problem = reader.Problem();
    return status;
}

} // namespace

TEST(RasterReaderTest, ReadsWhatCupsWritesInEveryFormAndByteOrder)
{
    // Raw version 3 and compressed version 2 in this machine's byte order, and PWG's
    // compressed form, always big-endian.
    for (cups_mode_t mode :
         {CUPS_RASTER_WRITE, CUPS_RASTER_WRITE_COMPRESSED, CUPS_RASTER_WRITE_PWG}) {
        SCOPED_TRACE(int(mode));
        RasterStream stream(mode);
        // The offsets of 50 and 45 dots at 360 dpi are 10 and 9 points. The imaging box counts
        // upwards from the bottom of the sheet, so its top edge is expected at 841.89 - 9.
        cups_page_header2_t first = RasterStream::GrayHeader(203, 37, 595.28f, 841.89f, 50, 45);
        first.NumCopies = 3;
        first.Collate = CUPS_TRUE;
        const cups_page_header2_t second = RasterStream::GrayHeader(64, 300);
        stream.Page(first, gray_pattern(203, 37)).Page(second, gray_pattern(64, 300, 1));

        std::vector<ReadPage> pages;
        ASSERT_EQ(read_all(stream.Bytes(), &pages), RasterReader::kNoMorePages);
        ASSERT_EQ(pages.size(), 2u);
        const RasterHeader& header = pages[0].header;
        EXPECT_EQ(header.width, 203u);
        EXPECT_EQ(header.height, 37u);
        EXPECT_EQ(header.bytesPerLine, 203u);
        EXPECT_EQ(header.hwResolution[0], 360u);
        EXPECT_EQ(header.hwResolution[1], 360u);
        EXPECT_EQ(header.bitsPerColor, 8u);
        EXPECT_EQ(header.colorSpace, uint32(kRasterGray));
        if (mode == CUPS_RASTER_WRITE_PWG) {
            // PWG raster keeps whole points and no imaging box, copies or collation.
            EXPECT_EQ(header.pageSize[0], 595);
            EXPECT_EQ(header.pageSize[1], 842);
        } else {
            EXPECT_FLOAT_EQ(header.pageSize[0], 595.28f);
            EXPECT_FLOAT_EQ(header.pageSize[1], 841.89f);
            EXPECT_FLOAT_EQ(header.imagingBox[0], 10);
            EXPECT_FLOAT_EQ(header.imagingBox[3], 841.89f - 9);
            EXPECT_EQ(header.numCopies, 3u);
            EXPECT_EQ(header.collate, 1u);
        }
        EXPECT_EQ(pages[0].pixels, gray_pattern(203, 37));
        // The second page comes out right only if the reader used up exactly the bytes of the
        // first, which matters most in the compressed forms where rows vary in length.
        EXPECT_EQ(pages[1].pixels, gray_pattern(64, 300, 1));
    }
}

// Reads one of 20 rows and then asks for the next page. Compressed rows have no fixed length, so
// the reader has to decode the other 19 to find the next header.
TEST(RasterReaderTest, RowsLeftUnreadAreSkippedForTheNextPage)
{
    RasterStream stream(CUPS_RASTER_WRITE_COMPRESSED);
    stream.Page(RasterStream::GrayHeader(40, 20), gray_pattern(40, 20))
        .Page(RasterStream::GrayHeader(30, 10), gray_pattern(30, 10, 2));
    const std::vector<unsigned char>& bytes = stream.Bytes();
    BMemoryIO input(bytes.data(), bytes.size());
    RasterReader reader(&input);
    RasterHeader header;
    ASSERT_EQ(reader.NextPage(&header), B_OK);
    std::vector<unsigned char> row(40);
    ASSERT_EQ(reader.ReadRow(row.data()), B_OK);
    ASSERT_EQ(reader.NextPage(&header), B_OK);
    EXPECT_EQ(header.width, 30u);
    std::vector<unsigned char> pixels(300);
    for (int y = 0; y < 10; y++)
        ASSERT_EQ(reader.ReadRow(pixels.data() + y * 30), B_OK);
    EXPECT_EQ(pixels, gray_pattern(30, 10, 2));
    EXPECT_EQ(reader.ReadRow(row.data()), B_BAD_VALUE) << "no row past the page";
}

TEST(RasterReaderTest, DamagedStreamsFailWithTheirReason)
{
    RasterStream raw(CUPS_RASTER_WRITE);
    raw.Page(RasterStream::GrayHeader(16, 4), gray_pattern(16, 4));
    const std::vector<unsigned char> rawPage = raw.Bytes();
    RasterStream compressed(CUPS_RASTER_WRITE_COMPRESSED);
    compressed.Page(RasterStream::GrayHeader(16, 4), std::vector<unsigned char>(64, 0x80));
    const std::vector<unsigned char> compressedPage = compressed.Bytes();
    // The stream starts with a 4 byte sync word, then the 1796 bytes of the version 2 page header,
    // so row data begins at byte 1800. The offsets given as 4 + n below count n from the start of
    // the header.
    constexpr size_t kHeaderEnd = 4 + 1796;

    // Overwrites one header field in a copy of the stream. The value is stored in this machine's
    // byte order, the same as the raw stream is written in.
    auto with = [](std::vector<unsigned char> bytes, size_t offset, uint32 value) {
        std::memcpy(bytes.data() + offset, &value, sizeof(value));
        return bytes;
    };
    auto cut = [](const std::vector<unsigned char>& bytes, size_t size) {
        return std::vector<unsigned char>(bytes.begin(), bytes.begin() + long(size));
    };
    // Puts hand-made row data behind the sound header of the compressed page, so a failure can
    // come only from the rows. The page is 16 pixels wide and 4 rows high.
    auto rows = [&](std::initializer_list<unsigned char> data) {
        std::vector<unsigned char> bytes;
        bytes.reserve(kHeaderEnd + data.size());
        bytes.assign(compressedPage.begin(), compressedPage.begin() + long(kHeaderEnd));
        bytes.insert(bytes.end(), data);
        return bytes;
    };
    // The compressed page is one line repeated 4 times: repeat byte 03, then one run of 16.
    ASSERT_EQ(compressedPage.size(), kHeaderEnd + 3);
    ASSERT_EQ(compressedPage[kHeaderEnd], 0x03);
    ASSERT_EQ(compressedPage[kHeaderEnd + 1], 15);

    // The too wide case sets the row length to 40000 as well, so that it is not refused for a
    // mismatch. In the row data 0x10 means a run of 17 pixels and 0xEF means 257 - 239 = 18
    // literals, both more than the 16 in a line. A first byte of 0x04 asks for 5 equal lines on a
    // page of 4.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"not raster", {'%', 'P', 'D', 'F', '-', '1'}, "not CUPS raster"},
        {"cut in the header", cut(rawPage, 1000), "inside a page header"},
        {"cut in the rows", cut(rawPage, rawPage.size() - 1), "ends inside a page"},
        {"no width", with(rawPage, 4 + 372, 0), "0 by 4 pixels"},
        {"too wide", with(with(rawPage, 4 + 372, 40000), 4 + 392, 40000), "40000 by 4"},
        {"a resolution beyond any printer's", with(rawPage, 4 + 276, 100000), "100000x"},
        {"bytes per line", with(rawPage, 4 + 392, 17), "bytes per line"},
        {"bits per colour", with(rawPage, 4 + 384, 3), "bits per colour"},
        {"planar", with(rawPage, 4 + 396, 2), "planar"},
        {"compressed row cut", cut(compressedPage, compressedPage.size() - 1), "damaged"},
        {"run past the line", rows({0x03, 0x10, 0x80}), "damaged"},
        {"literals past the line", rows({0x03, 0xEF, 0x80}), "damaged"},
        {"repeat past the page", rows({0x04, 0x0F, 0x80}), "past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReadPage> pages;
        std::string problem;
        const status_t status = read_all(c.bytes, &pages, &problem);
        // Either status will do here, as the cases do not say which one they expect. The text is
        // what shows that the reader stopped for the intended reason.
        EXPECT_TRUE(status == B_BAD_DATA || status == B_NOT_SUPPORTED) << status;
        EXPECT_TRUE(pages.empty());
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}
