/*
 * Drives BJCCommandWriter against a RecordingStream and compares the bytes it emits with literal
 * command sequences. The stream keeps one entry per write, so tests that compare `pieces` also pin
 * how a command is split into header, length and data, while those that join the entries with
 * AllBytes check content and offsets only. Each case gets a fresh stream and writer, because both
 * the recorded bytes and a writer's error carry over from call to call.
 */
#include <gtest/gtest.h>

#include "RecordingStream.h"
#include "pipeline/BJCCommandWriter.h"

namespace
{

using Bytes = RecordingStream::Bytes;

TEST(CommandWriter, InitialisationAt360DpiIsThe34Bytes)
{
    RecordingStream stream;
    BJCCommandWriter writer(&stream);
    writer.InitPrinter(360, 360);
    // One entry per write: a command goes out as its three-byte header, its length with the low
    // byte first, then its data. Merging or splitting writes fails this test even if the bytes
    // stay the same.
    const std::vector<Bytes> pieces = {
        {0x1B, 0x5B, 0x4B, 0x02, 0x00, 0x00, 0x0F},
        {0x1B, 0x28, 0x61},
        {0x01, 0x00},
        {0x01},
        {0x1B, 0x28, 0x6C},
        {0x01, 0x00},
        {0x14},
        {0x1B, 0x28, 0x67},
        {0x03, 0x00},
        {0x75, 0x01, 0x72},
        {0x1B, 0x28, 0x64},
        {0x02, 0x00},
        {0x01, 0x68},
    };
    EXPECT_EQ(stream.pieces, pieces);
    EXPECT_EQ(stream.AllBytes().size(), 34u);
    EXPECT_EQ(writer.InitCheck(), B_OK);
}

// Equal resolutions are sent once, as two data bytes; unequal ones take four, vertical before
// horizontal. So 360x180 gives 00 B4 (180), then 01 68 (360), high byte first, unlike the length
// before them.
TEST(CommandWriter, ResolutionCommandPutsTheVerticalResolutionFirst)
{
    struct Case {
        uint32 xres, yres;
        Bytes command;
    };
    const Case cases[] = {
        {360, 360, {0x1B, 0x28, 0x64, 0x02, 0x00, 0x01, 0x68}},
        {180, 180, {0x1B, 0x28, 0x64, 0x02, 0x00, 0x00, 0xB4}},
        {360, 180, {0x1B, 0x28, 0x64, 0x04, 0x00, 0x00, 0xB4, 0x01, 0x68}},
        {180, 720, {0x1B, 0x28, 0x64, 0x04, 0x00, 0x02, 0xD0, 0x00, 0xB4}},
    };
    for (const Case& c : cases) {
        RecordingStream stream;
        BJCCommandWriter(&stream).InitPrinter(c.xres, c.yres);
        const Bytes all = stream.AllBytes();
        // The resolution command comes last, after 7 + 6 + 6 + 8 = 27 bytes of other commands. The
        // assertion must precede the slice, since `begin() + 27` is invalid on a shorter vector.
        ASSERT_GE(all.size(), 27u + c.command.size());
        EXPECT_EQ(Bytes(all.begin() + 27, all.end()), c.command) << c.xres << "x" << c.yres;
    }
}

TEST(CommandWriter, CommandsAndAdvances)
{
    // Static, so the lambdas below can use it without a capture; a lambda that captures would not
    // convert to the plain function pointer in Case.
    static constexpr unsigned char kData[3] = {0xAA, 0xBB, 0xCC};
    struct Case {
        const char* name;
        void (*write)(BJCCommandWriter&);
        std::vector<Bytes> pieces;
    };
    // Lengths go low byte first but advances high byte first: 300 is 0x012C and is sent as 01 2C.
    // Both keep 16 bits, so 65536 + 3 goes out as 3. A raster line's length counts the 0x4B byte
    // too, 1 + 3 = 4, but not the closing 0x0D.
    const Case cases[] = {
        {"header only without data",
         [](BJCCommandWriter& w) { w.WriteCommand('A', 6, nullptr); },
         {{0x1B, 0x28, 0x41}, {0x06, 0x00}}},
        {"data of length 0 is not sent",
         [](BJCCommandWriter& w) { w.WriteCommand('x', 0, kData); },
         {{0x1B, 0x28, 0x78}, {0x00, 0x00}}},
        {"data follows the header",
         [](BJCCommandWriter& w) { w.WriteCommand('g', 3, kData); },
         {{0x1B, 0x28, 0x67}, {0x03, 0x00}, {0xAA, 0xBB, 0xCC}}},
        {"length keeps its low 16 bits",
         [](BJCCommandWriter& w) { w.WriteCommand('A', 0x10102, nullptr); },
         {{0x1B, 0x28, 0x41}, {0x02, 0x01}}},
        {"advance by 3",
         [](BJCCommandWriter& w) { w.AdvancePaper(3); },
         {{0x1B, 0x28, 0x65}, {0x02, 0x00}, {0x00, 0x03}}},
        {"advance by 300",
         [](BJCCommandWriter& w) { w.AdvancePaper(300); },
         {{0x1B, 0x28, 0x65}, {0x02, 0x00}, {0x01, 0x2C}}},
        {"advance over 16 bits",
         [](BJCCommandWriter& w) { w.AdvancePaper(65536 + 3); },
         {{0x1B, 0x28, 0x65}, {0x02, 0x00}, {0x00, 0x03}}},
        {"hi-lo", [](BJCCommandWriter& w) { w.WriteHiLo(0x12345); }, {{0x23, 0x45}}},
        {"lo-hi", [](BJCCommandWriter& w) { w.WriteLoHi(0x12345); }, {{0x45, 0x23}}},
        {"reset",
         [](BJCCommandWriter& w) { w.ExitPrinter(); },
         {{0x1B, 0x28, 0x61},
          {0x01, 0x00},
          {0x00},
          {0x1B, 0x28, 0x62},
          {0x01, 0x00},
          {0x00},
          {0x1B, 0x40}}},
        {"page framing", [](BJCCommandWriter& w) { w.BeginPage(), w.EndPage(); }, {{0x0D}, {0x0C}}},
        {"raster line",
         [](BJCCommandWriter& w) { w.WriteRasterLine(kData, 3); },
         {{0x1B, 0x28, 0x41}, {0x04, 0x00}, {0x4B}, {0xAA, 0xBB, 0xCC}, {0x0D}}},
    };
    for (const Case& c : cases) {
        RecordingStream stream;
        BJCCommandWriter writer(&stream);
        c.write(writer);
        EXPECT_EQ(stream.pieces, c.pieces) << c.name;
    }
}

TEST(CommandWriter, FirstFailedOrShortWriteSticksAndStopsTheStream)
{
    for (RecordingStream::Fault fault :
         {RecordingStream::Fault::Error, RecordingStream::Fault::Short}) {
        RecordingStream stream;
        stream.fault = fault;
        // Counted from zero: the advance's header gets through and its length write fails. Its
        // data and the whole of EndPage must then stay unsent, which leaves two writes.
        stream.faultAt = 1;
        BJCCommandWriter writer(&stream);
        writer.AdvancePaper(7);
        writer.EndPage();
        EXPECT_NE(writer.InitCheck(), B_OK);
        EXPECT_EQ(stream.writes, 2) << "nothing is written after the failed write";
    }
    // Without a stream the writer reports B_NO_INIT from the start, and a write returns a negative
    // value.
    BJCCommandWriter unbound(nullptr);
    EXPECT_EQ(unbound.InitCheck(), B_NO_INIT);
    EXPECT_LT(unbound.EndPage(), 0);
}

} // namespace

// The bytes are those Ghostscript's bjc600 device sends for the same medium and quality.
TEST(CommandWriter, PrintMethodFollowsTheMediaCommand)
{
    struct Case {
        const char* name;
        PrintMethod method;
        Bytes commands;
    };
    // The method's first byte ends the media command and is also combined with the second in the
    // command after it: 0x10 and 0x02 give 0x12, 0x80 and 0x01 give 0x81. The third byte follows
    // unchanged.
    const Case cases[] = {
        {"coated, draft",
         {0x10, 0x02, 0x00},
         {0x1B, 0x28, 0x6C, 0x02, 0x00, 0x14, 0x10, 0x1B, 0x28, 0x63, 0x03, 0x00, 0x14, 0x12,
          0x00}},
        {"envelope, high",
         {0x80, 0x01, 0x11},
         {0x1B, 0x28, 0x6C, 0x02, 0x00, 0x14, 0x80, 0x1B, 0x28, 0x63, 0x03, 0x00, 0x14, 0x81,
          0x11}},
    };
    for (const Case& c : cases) {
        RecordingStream stream;
        BJCCommandWriter(&stream).InitPrinter(PrintMode{360, 360, c.method, std::nullopt});
        const Bytes all = stream.AllBytes();
        // One byte more in the media command and eight for the added command make 34 + 9 = 43.
        ASSERT_EQ(all.size(), 34u + 1 + 8) << c.name;
        // The media command starts at 7 + 6 = 13 and takes 7 bytes, the added one 8, so the next
        // command begins at 28.
        EXPECT_EQ(Bytes(all.begin() + 13, all.begin() + 28), c.commands) << c.name;
        EXPECT_EQ(Bytes(all.begin() + 28, all.begin() + 36),
                  Bytes({0x1B, 0x28, 0x67, 0x03, 0x00, 0x75, 0x01, 0x72}))
            << c.name;
    }
}
