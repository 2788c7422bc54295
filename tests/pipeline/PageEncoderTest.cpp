/*
 * Checks the bytes that encoding and writing a page sends to a stream, mostly against expected
 * bytes built from small pieces. Pages start white and get black dots or seeded noise; the helpers
 * encode them, on one or more threads, and either write them through a command writer into a
 * recording stream or collect their packed rows. One test decodes the stream again to compare it
 * with those rows, and the last makes the stream fail partway. Encoding changes the pixels in
 * place, so a page used twice is copied beforehand.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BJCInitialisation.h"
#include "GrayPages.h"
#include "RecordingStream.h"
#include "pipeline/BJCCommandWriter.h"
#include "pipeline/CollectedStream.h"
#include "pipeline/CommandStreamDecoder.h"
#include "pipeline/PageEncoder.h"

namespace
{

using Bytes = RecordingStream::Bytes;

// A white page with bounds (0, 0, W, H).
struct Page {
    // The bounds are inclusive, so there is one more column and row than w and h: Page(10, 4)
    // holds 11 x 5 pixels, 220 bytes.
    Page(int32 w, int32 h) : width(w), height(h), bytes(size_t(w + 1) * size_t(h + 1) * 4, 0xFF) {}
    PixelBuffer Pixels() { return {bytes.data(), 4 * (width + 1), width + 1, height + 1}; }
    // Clears the three colour bytes and leaves the fourth at 0xFF. Returning the page lets calls
    // be chained.
    Page& Black(int32 x, int32 y)
    {
        unsigned char* p = &bytes[(size_t(y) * size_t(width + 1) + size_t(x)) * 4];
        p[0] = p[1] = p[2] = 0;
        return *this;
    }
    int32 width, height;
    std::vector<unsigned char> bytes;
};

Bytes Print(const PixelBuffer& page, int32 pageNumber, int threads = 1,
            RecordingStream* stream = nullptr)
{
    RecordingStream own;
    RecordingStream& sink = stream != nullptr ? *stream : own;
    PageEncoder encoder(page);
    EXPECT_EQ(encoder.Encode(threads), B_OK);
    BJCCommandWriter writer(&sink);
    // Any number but 1 leaves the initialisation out, so the tests pass 2 for a later page.
    if (pageNumber == 1)
        writer.InitPrinter(360, 360);
    encoder.WritePage(writer);
    return sink.AllBytes();
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes kPageStart = {0x1B, 0x28, 0x62, 0x01, 0x00, 0x01, 0x0D};

// The command that moves down by rows. The length, 2, has its low byte first but the row count its
// high byte first: 399 rows end in 01 8F.
Bytes Advance(int rows)
{
    return {0x1B,
            0x28,
            0x65,
            0x02,
            0x00,
            static_cast<unsigned char>(rows >> 8),
            static_cast<unsigned char>(rows)};
}

TEST(PageEncoder, FirstPageIsThe66Bytes)
{
    // Columns 0 and 1 set the top two bits of the first packed byte, C0, and column 8 the top bit
    // of the second, 80. The count byte 01 before them means two literal bytes.
    Page page(10, 4);
    page.Black(0, 1).Black(1, 1).Black(8, 1);
    const Bytes expected = Concat({kBJCInitialisation,
                                   kPageStart,
                                   Advance(1),
                                   {0x1B, 0x28, 0x41, 0x04, 0x00, 0x4B, 0x01, 0xC0, 0x80, 0x0D},
                                   Advance(2),
                                   {0x0C}});
    ASSERT_EQ(expected.size(), 66u);
    EXPECT_EQ(Print(page.Pixels(), 1), expected);
}

TEST(PageEncoder, PageFraming)
{
    struct Case {
        const char* name;
        Page page;
        int32 number;
        Bytes expected;
    };
    // Pixel 0 alone in a row of width 10: the packed line 80 00, one literal.
    const Bytes line = {0x1B, 0x28, 0x41, 0x04, 0x00, 0x4B, 0x01, 0x80, 0x00, 0x0D};
    // The advances of a page add up to H - 1, here 3 for H of 4: row 2 black gives 2 before its
    // line and 1 after it. An advance of zero rows is left out.
    const Case cases[] = {
        {"blank page 2", Page(10, 4), 2, Concat({kPageStart, Advance(3), {0x0C}})},
        {"row 0 black: no advance before it", Page(10, 4).Black(0, 0), 2,
         Concat({kPageStart, line, Advance(3), {0x0C}})},
        {"neighbouring rows: an advance of 1", Page(10, 4).Black(0, 0).Black(0, 1), 2,
         Concat({kPageStart, line, Advance(1), line, Advance(2), {0x0C}})},
        {"last printed row H - 2", Page(10, 4).Black(0, 2), 2,
         Concat({kPageStart, Advance(2), line, Advance(1), {0x0C}})},
        {"rows H - 1 and H are not printed", Page(10, 4).Black(0, 3).Black(0, 4), 2,
         Concat({kPageStart, Advance(3), {0x0C}})},
        {"H of 1: no row", Page(10, 1).Black(0, 0), 2, Concat({kPageStart, {0x0C}})},
        {"H of 0 on page 1", Page(0, 0), 1, Concat({kBJCInitialisation, kPageStart, {0x0C}})},
        {"W of 1: blank rows", Page(1, 3).Black(0, 0), 2, Concat({kPageStart, Advance(2), {0x0C}})},
    };
    for (const Case& c : cases) {
        // The cases are const and encoding writes to the pixels, so each run takes a copy.
        Page page = c.page;
        EXPECT_EQ(Print(page.Pixels(), c.number), c.expected) << c.name;
    }
}

// Splits a page's bytes at its raster lines and advances, adding up the rows it moves.
int AdvancedRows(const Bytes& bytes, int* lines)
{
    int rows = 0;
    *lines = 0;
    // Skips the page start, so the bytes must be those of a page printed without the
    // initialisation.
    size_t i = kPageStart.size();
    while (i + 5 <= bytes.size() && bytes[i] == 0x1B) {
        // The length counts the bytes after the five-byte header, low byte first.
        const size_t length = bytes[i + 3] | size_t(bytes[i + 4]) << 8;
        if (bytes[i + 2] == 'e') {
            rows += bytes[i + 5] << 8 | bytes[i + 6];
        } else {
            ++*lines;
            // The length doesn't include this byte, so it is stepped over separately.
            ++i; // the CR after the line
        }
        i += 5 + length;
    }
    // The loop stops at the form feed, which must be the one byte left.
    EXPECT_EQ(i + 1, bytes.size());
    EXPECT_EQ(bytes.back(), 0x0C);
    return rows;
}

TEST(PageEncoder, RandomPagesAdvanceHMinusOneRowsAndMatchAcrossThreads)
{
    std::mt19937 random(77);
    Page page(300, 400);
    for (unsigned char& byte : page.bytes)
        byte = static_cast<unsigned char>(random() % 8 == 0 ? random() : 0xFF);
    // Puts byte 1 of each pixel in rows 100 to 179 back to white, while the other bytes keep their
    // noise.
    for (int32 y = 100; y < 180; ++y)
        for (int32 x = 0; x <= 300; ++x)
            page.bytes[(size_t(y) * 301 + size_t(x)) * 4 + 1] = 0xFF;

    // Taken before the first print, which would otherwise hand the second one altered pixels.
    Page copy = page;
    const Bytes serial = Print(page.Pixels(), 2, 1);
    const Bytes parallel = Print(copy.Pixels(), 2, 8);
    EXPECT_EQ(parallel, serial);
    int lines = 0;
    // H is 400, so the advances total 399. The check on lines below makes sure that the page
    // wasn't simply blank.
    EXPECT_EQ(AdvancedRows(serial, &lines), 399);
    EXPECT_GT(lines, 0);
}

// The rows a preview shows are the rows the printer gets: the decoded stream, row by row,
// blank rows included.
TEST(PageEncoder, PackedRowsAreTheDotsOfTheStream)
{
    std::mt19937 random(5);
    Page page(70, 30);
    for (unsigned char& byte : page.bytes)
        byte = static_cast<unsigned char>(random() % 4 == 0 ? random() : 0xFF);
    for (int32 x = 0; x <= 70; ++x)
        page.Black(x, 12);
    PageEncoder encoder(page.Pixels());
    ASSERT_EQ(encoder.Encode(3), B_OK);
    RecordingStream stream;
    BJCCommandWriter writer(&stream);
    encoder.WritePage(writer);
    const Bytes bytes = stream.AllBytes();
    CollectedStream received;
    CommandStreamDecoder decoder(bytes, &received);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    ASSERT_EQ(received.pages.size(), 1u);
    const DecodedPage& printed = received.pages[0];

    int32 rows = 0;
    EXPECT_EQ(encoder.ForEachPackedRow([&](int32 y, const unsigned char* packed) {
        // Rows must arrive in order from 0 with none skipped, blank ones included.
        EXPECT_EQ(y, rows++);
        // 70 dots fill nine bytes, the last one partly.
        Bytes row(packed, packed + 9);
        Bytes expected = printed.Row(y);
        // Brings the decoded row to the packed length, adding zero bytes, which are white, if it
        // is shorter.
        expected.resize(row.size());
        EXPECT_EQ(row, expected) << "row " << y;
        return B_OK;
    }),
              B_OK);
    EXPECT_EQ(rows, 29);
    // A status other than B_OK from the callback comes back as the result.
    EXPECT_EQ(encoder.ForEachPackedRow([](int32, const unsigned char*) { return B_CANCELED; }),
              B_CANCELED);
}

std::vector<Bytes> PackedRows(const PixelBuffer& page, int threads)
{
    PageEncoder encoder(page);
    EXPECT_EQ(encoder.Encode(threads), B_OK);
    std::vector<Bytes> rows;
    // Columns are W + 1, so this rounds W up to whole bytes: 11 columns give 17 / 8 = 2 bytes for
    // W of 10.
    const size_t length = (size_t(page.columns) + 6) / 8;
    encoder.ForEachPackedRow([&](int32, const unsigned char* packed) {
        rows.emplace_back(packed, packed + length);
        return B_OK;
    });
    return rows;
}

// A gray page prints the bytes its 32-bit form prints, and shows the same dots.
TEST(PageEncoder, GrayPagesPrintAsTheir32BitForm)
{
    for (GrayPageCase& c : gray_page_cases()) {
        Page wide(c.page.width, c.page.height);
        wide.bytes = c.page.Expanded(0xFF);
        Page wideAgain = wide;
        const Bytes expected = Print(wide.Pixels(), 1);
        const std::vector<Bytes> expectedRows = PackedRows(wideAgain.Pixels(), 1);
        // The 32-bit reference was made on one thread, so a difference in layout or in thread
        // count would show here.
        for (int threads : {1, 3, 64}) {
            GrayPage gray = c.page;
            EXPECT_EQ(Print(gray.Pixels(), 1, threads), expected) << c.name << " on " << threads;
            gray = c.page;
            EXPECT_EQ(PackedRows(gray.Pixels(), threads), expectedRows) << c.name;
        }
    }
}

TEST(PageEncoder, WriteThatFailsEndsThePageWithAnError)
{
    for (RecordingStream::Fault fault :
         {RecordingStream::Fault::Error, RecordingStream::Fault::Short}) {
        Page page(10, 4);
        page.Black(0, 1);
        RecordingStream stream;
        stream.fault = fault;
        // Writes count from 0, so four succeed and the fifth fails. A total of exactly five then
        // shows that nothing was sent after the failure.
        stream.faultAt = 4;
        PageEncoder encoder(page.Pixels());
        ASSERT_EQ(encoder.Encode(2), B_OK);
        BJCCommandWriter writer(&stream);
        encoder.WritePage(writer);
        EXPECT_NE(writer.InitCheck(), B_OK);
        EXPECT_EQ(stream.writes, 5);
    }
}

} // namespace
