/*
 * Builds small printer command streams byte by byte, runs them through CommandStreamDecoder and
 * checks the pages, the command list or the error that comes out. The helpers nest: packet()
 * frames one ESC ( command, raster() and advance() build on it, and the + defined here joins the
 * pieces into streams. Each test calls Decode() first and then looks at what the CollectedStream
 * received. Page contents are compared as text drawings from dots().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pipeline/CollectedStream.h"
#include "pipeline/CommandStreamDecoder.h"

namespace
{

using Bytes = std::vector<uint8>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The length goes out with its low byte first and keeps only 16 bits, so data must stay below
// 65536 bytes. The header is always 5 bytes long, which the expected offsets below count on.
Bytes packet(char letter, const Bytes& data)
{
    Bytes bytes = {0x1B, '(', uint8(letter), uint8(data.size()), uint8(data.size() >> 8)};
    return bytes + data;
}

// The plane byte K counts as data but the closing carriage return does not: three packed bytes
// give a length of 4 and 10 bytes in all.
Bytes raster(const Bytes& packed)
{
    return packet('A', Bytes{'K'} + packed) + Bytes{0x0D};
}

// Puts the high byte first, the reverse of the length in packet(): 300 rows become 01 2C.
Bytes advance(uint16 rows)
{
    return packet('e', {uint8(rows >> 8), uint8(rows)});
}

// The last packet holds 0x0168, or 360 dpi; a single value applies to both directions.
const Bytes kInit = Bytes{0x1B, '[', 'K', 0x02, 0x00, 0x00, 0x0F} + packet('a', {0x01}) +
                    packet('l', {0x14}) + packet('g', {0x75, 0x01, 0x72}) +
                    packet('d', {0x01, 0x68});
const Bytes kPageStart = packet('b', {0x01}) + Bytes{0x0D};
const Bytes kReset = packet('a', {0x00}) + packet('b', {0x00}) + Bytes{0x1B, '@'};

// Two pages the way the driver frames them, with every command the stream knows: the
// first has dots at (0, 1), (1, 1), (8, 1) and a full row 3; the second is blank.
Bytes two_page_stream()
{
    // In PackBits, 01 announces two literal bytes, so 01 C0 80 gives dots 0 and 1 of the first
    // byte and dot 8 in the second. FE repeats the next byte 257 - 254 = 3 times, so FE FF gives
    // 24 dots.
    return kInit + kPageStart + advance(1) + raster({0x01, 0xC0, 0x80}) + advance(2) +
           raster({0xFE, 0xFF}) + advance(3) + Bytes{0x0C} + kPageStart + advance(9) + Bytes{0x0C} +
           kReset;
}

// The highest bit of a byte is its leftmost dot: x = 8 reads byte 1 shifted right by 7. The loop
// reads each row up to the page width, so Row() must fill out blank rows and short lines.
std::string dots(const DecodedPage& page)
{
    std::string text;
    for (int32 y = 0; y < page.height; y++) {
        std::vector<uint8> row = page.Row(y);
        for (int32 x = 0; x < page.width; x++)
            text += (row[x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
        text += '\n';
    }
    return text;
}

TEST(CommandStreamDecoder, RebuildsPagesFromLinesAndAdvances)
{
    Bytes stream = two_page_stream();
    CollectedStream received;
    CommandStreamDecoder decoder(stream, &received);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();

    ASSERT_EQ(received.pages.size(), 2u);
    const DecodedPage& first = received.pages[0];
    EXPECT_EQ(first.xres, 360);
    EXPECT_EQ(first.yres, 360);
    // The widest line sets the width: row 3 unpacks to 3 bytes, and row 1 with its 2 bytes is
    // filled up with blanks.
    EXPECT_EQ(first.width, 24);
    EXPECT_EQ(first.height, 6);
    EXPECT_EQ(dots(first), "........................\n"
                           "##......#...............\n"
                           "........................\n"
                           "########################\n"
                           "........................\n"
                           "........................\n");
    const DecodedPage& second = received.pages[1];
    EXPECT_EQ(second.height, 9);
    EXPECT_TRUE(second.lines.empty());
}

// Offsets point at the first byte of a command: the ESC ( A at 48 has 5 header and 4 data bytes,
// so its CR stands at 57. Entries without detail end in a space, because the separator is always
// written.
TEST(CommandStreamDecoder, ListsEveryCommandWithItsParameters)
{
    Bytes stream = two_page_stream();
    CollectedStream received;
    CommandStreamDecoder decoder(stream, &received);
    ASSERT_EQ(decoder.Decode(), B_OK);

    std::vector<std::string> listing;
    for (const StreamCommand& command : received.commands)
        listing.push_back(std::to_string(command.offset) + " " + command.name + " " +
                          std::to_string(command.length) + " " + command.detail);
    std::vector<std::string> expected = {
        "0 ESC [ K 2 data 00 0f",
        "7 ESC ( a 1 data 01",
        "13 ESC ( l 1 data 14",
        "19 ESC ( g 3 data 75 01 72",
        "27 ESC ( d 2 resolution 360 dpi",
        "34 ESC ( b 1 data 01",
        "40 CR 0 ",
        "41 ESC ( e 2 advance 1 row",
        "48 ESC ( A 4 plane K, compressed 3, unpacked 2",
        "57 CR 0 ",
        "58 ESC ( e 2 advance 2 rows",
        "65 ESC ( A 3 plane K, compressed 2, unpacked 3",
        "73 CR 0 ",
        "74 ESC ( e 2 advance 3 rows",
        "81 FF 0 end of page 1",
        "82 ESC ( b 1 data 01",
        "88 CR 0 ",
        "89 ESC ( e 2 advance 9 rows",
        "96 FF 0 end of page 2",
        "97 ESC ( a 1 data 00",
        "103 ESC ( b 1 data 00",
        "109 ESC @ 0 reset",
    };
    EXPECT_EQ(listing, expected);
}

// 00 B4 is 180, the vertical value, and 01 68 is 360, the horizontal one, which the detail text
// names first. The page has no lines or advances, yet its form feed still delivers it.
TEST(CommandStreamDecoder, TwoResolutionsComeVerticalFirst)
{
    Bytes stream = packet('d', {0x00, 0xB4, 0x01, 0x68}) + kPageStart + Bytes{0x0C};
    CollectedStream received;
    CommandStreamDecoder decoder(stream, &received);
    ASSERT_EQ(decoder.Decode(), B_OK);
    EXPECT_EQ(received.commands[0].detail, "resolution 360 x 180 dpi");
    EXPECT_EQ(received.pages[0].xres, 360);
    EXPECT_EQ(received.pages[0].yres, 180);
}

// Read as commands, the data would be a form feed, ESC @ and a carriage return. The form feed
// would end the page early, so getting one page with its dot shows that all 4 bytes were skipped.
TEST(CommandStreamDecoder, SkipsUnknownCommandsByTheirLength)
{
    // The unknown command's data holds bytes that would be commands of their own.
    Bytes stream = kPageStart + packet('z', {0x0C, 0x1B, 0x40, 0x0D}) + raster({0x00, 0x80}) +
                   advance(1) + Bytes{0x0C};
    CollectedStream received;
    CommandStreamDecoder decoder(stream, &received);
    ASSERT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
    EXPECT_EQ(received.commands[2].name, "ESC ( z");
    EXPECT_EQ(received.commands[2].length, 4u);
    EXPECT_EQ(received.commands[2].detail, "unknown, skipped");
    ASSERT_EQ(received.pages.size(), 1u);
    EXPECT_EQ(dots(received.pages[0]), "#.......\n");
}

// Every case starts with a complete page, to show that a later error takes back nothing already
// delivered. The expected offset is the start of the failing command, not the byte where reading
// stopped; only the missing form feed is reported at the end of the stream.
TEST(CommandStreamDecoder, ReportsWhereABrokenStreamBreaksAndKeepsEarlierPages)
{
    const Bytes onePage = kInit + kPageStart + raster({0x00, 0x80}) + advance(1) + Bytes{0x0C};
    const size_t secondPage = onePage.size();
    const Bytes line = raster({0x00, 0x80});
    struct Case {
        const char* name;
        Bytes stream;
        size_t offset;
        const char* text;
    };
    // The cut line keeps 6 of its 9 bytes, the header and the plane byte, so 1 of 3 data bytes
    // remains. In the PackBits cases the packet length is right and unpacking fails: 05 calls for
    // 6 literal bytes where one follows, and FE has no byte to repeat.
    const Case cases[] = {
        {"cut inside a raster line", onePage + kPageStart + Bytes(line.begin(), line.end() - 3),
         secondPage + kPageStart.size(),
         "ESC ( A is cut short: it announces 3 data bytes, 1 remain"},
        {"cut inside a command header", onePage + Bytes{0x1B, '(', 'e', 0x02}, secondPage,
         "the stream ends inside the header of an ESC ( command"},
        {"cut after ESC", onePage + Bytes{0x1B}, secondPage,
         "the stream ends inside an escape sequence"},
        {"no form feed", onePage + kPageStart + line,
         onePage.size() + kPageStart.size() + line.size(),
         "the stream ends inside page 2, before its form feed"},
        {"stray byte", onePage + Bytes{'x'}, secondPage,
         "unexpected byte 0x78 outside any command"},
        {"unknown escape", onePage + Bytes{0x1B, 'Q'}, secondPage, "unknown escape sequence ESC Q"},
        {"literal past the line", onePage + kPageStart + raster({0x05, 0x80}),
         secondPage + kPageStart.size(), "ESC ( A: damaged PackBits data"},
        {"repeat without its byte", onePage + kPageStart + raster({0xFE}),
         secondPage + kPageStart.size(), "ESC ( A: damaged PackBits data"},
        {"short advance", onePage + packet('e', {0x01}), secondPage,
         "ESC ( e: an advance takes 2 data bytes, not 1"},
        {"odd resolution", onePage + packet('d', {0x01, 0x68, 0x00}), secondPage,
         "ESC ( d: a resolution takes 2 or 4 data bytes, not 3"},
        {"raster line without plane", onePage + packet('A', {}), secondPage,
         "ESC ( A: a raster line needs its plane byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectedStream received;
        CommandStreamDecoder decoder(c.stream, &received);
        EXPECT_EQ(decoder.Decode(), B_BAD_DATA);
        EXPECT_EQ(decoder.ErrorOffset(), c.offset);
        EXPECT_EQ(decoder.ErrorText(), c.text);
        ASSERT_EQ(received.pages.size(), 1u);
        EXPECT_EQ(dots(received.pages[0]), "#.......\n");
    }
}

// A page may be as large as the largest page bitmap the driver prints from, and no larger.
TEST(CommandStreamDecoder, RefusesPagesLargerThanTheDriverPrints)
{
    // A line of the widest page: 4096 bytes, as 32 repeat packets of 128.
    Bytes widest;
    for (int i = 0; i < 32; i++)
        widest = widest + Bytes{0x81, 0xFF};
    const Bytes wider = widest + Bytes{0x00, 0xFF};
    auto advances = [](int32 rows) {
        Bytes bytes;
        for (; rows > 0; rows -= std::min(rows, int32(65535)))
            bytes = bytes + advance(uint16(std::min(rows, int32(65535))));
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes page;
        const char* text; // null when the page fits
    };
    // Rows, total dots and line width are each tried on both sides of their limit. At 32768 dots
    // wide the limit on dots stops a page at 8194 rows, long before the limit on rows. A raster
    // line needs a row of its own, so after 32767 rows of advance the ESC ( A fails.
    const Case cases[] = {
        {"the longest page", advances(CommandStreamDecoder::kMaxPageRows), nullptr},
        {"one row longer", advances(CommandStreamDecoder::kMaxPageRows + 1),
         "ESC ( e: page 1 grows longer than any page the driver prints (32767 rows)"},
        {"a line on the row past the longest page",
         advances(CommandStreamDecoder::kMaxPageRows) + raster({0x00, 0x80}),
         "ESC ( A: page 1 grows longer than any page the driver prints (32767 rows)"},
        {"the widest line over the most rows it may have", raster(widest) + advances(8193),
         nullptr},
        {"the widest line over more rows", raster(widest) + advances(8194),
         "ESC ( e: page 1 grows larger than any page the driver prints (268435456 dots)"},
        {"a line one byte wider", raster(wider),
         "ESC ( A: a line of 32776 dots is wider than any page the driver prints (32768 dots)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CollectedStream received;
        const Bytes stream = kPageStart + c.page + Bytes{0x0C};
        CommandStreamDecoder decoder(stream, &received);
        if (c.text == nullptr) {
            EXPECT_EQ(decoder.Decode(), B_OK) << decoder.ErrorText();
            EXPECT_EQ(received.pages.size(), 1u);
        } else {
            EXPECT_EQ(decoder.Decode(), B_BAD_DATA);
            EXPECT_EQ(decoder.ErrorText(), c.text);
            EXPECT_TRUE(received.pages.empty());
        }
    }
}

} // namespace
