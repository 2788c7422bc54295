/*
 * Checks the stream classes: the unsupported base, the exact transfers built on short ones, and
 * the two in-memory streams. A small test stream moves only a few bytes per call, which forces the
 * exact transfers to loop and lets a test choose how writing fails. Seeking is tested once, as a
 * typed table run against both memory streams. The remaining tests cover how each stream grows,
 * shrinks or refuses at its limits.
 */
#include <DataIO.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// Takes the length from the stream, so zero bytes in the buffer are kept.
std::string Contents(const BMallocIO& io)
{
    return std::string(static_cast<const char*>(io.Buffer()), io.BufferLength());
}

// Moves at most `chunk` bytes per call and then reports the end, like a pipe that closes.
class TrickleIO : public BDataIO
{
public:
    // The data serves twice: its bytes are what Read delivers, and its size is how much Write
    // accepts.
    TrickleIO(std::string data, size_t chunk) : fData(std::move(data)), fChunk(chunk) {}

    ssize_t Read(void* buffer, size_t size) override
    {
        // The smallest of request, chunk and remainder wins. fOffset never passes the size, so the
        // subtraction cannot wrap, and at the end the count is 0.
        size_t count = std::min({size, fChunk, fData.size() - fOffset});
        std::memcpy(buffer, fData.data() + fOffset, count);
        fOffset += count;
        return ssize_t(count);
    }

    ssize_t Write(const void* buffer, size_t size) override
    {
        // Once full, Write returns a chosen result: 0 for no progress, or an error code.
        if (fWritten.size() >= fData.size())
            return fFailure;
        size_t count = std::min({size, fChunk, fData.size() - fWritten.size()});
        fWritten.append(static_cast<const char*>(buffer), count);
        return ssize_t(count);
    }

    std::string fData;
    size_t fChunk;
    size_t fOffset = 0;
    std::string fWritten;
    // What Write returns once the capacity, the size of fData, is used up.
    ssize_t fFailure = 0;
};

} // namespace

TEST(DataIO, BaseStreamSupportsNothing)
{
    BDataIO io;
    char byte = 0;
    EXPECT_EQ(io.Read(&byte, 1), B_NOT_SUPPORTED);
    EXPECT_EQ(io.Write(&byte, 1), B_NOT_SUPPORTED);
    // The exact form passes on the error of the plain Read beneath it.
    EXPECT_EQ(io.ReadExactly(&byte, 1), B_NOT_SUPPORTED);
}

TEST(DataIO, ExactTransfersLoopOverShortOnesAndFailAtTheEnd)
{
    TrickleIO io("abcdefgh", 3);
    char buffer[8];
    // Takes two reads, 3 bytes and then 2.
    ASSERT_EQ(io.ReadExactly(buffer, 5), B_OK);
    EXPECT_EQ(std::string(buffer, 5), "abcde");
    // Only "fgh" is left, so after 3 of the 4 bytes the next read gives 0, which becomes an error.
    EXPECT_EQ(io.ReadExactly(buffer, 4), B_IO_ERROR);

    // Goes out as 3, 3 and 2 bytes and uses up the capacity.
    ASSERT_EQ(io.WriteExactly("12345678", 8), B_OK);
    EXPECT_EQ(io.fWritten, "12345678");
    // A write that moves nothing becomes B_IO_ERROR, so the loop cannot run forever; a real error
    // code, as below, comes back unchanged.
    EXPECT_EQ(io.WriteExactly("9", 1), B_IO_ERROR);
    io.fFailure = B_DEVICE_FULL;
    EXPECT_EQ(io.WriteExactly("9", 1), B_DEVICE_FULL);
}

TEST(MallocIO, WritePastTheEndZeroFillsTheGap)
{
    BMallocIO io;
    ASSERT_EQ(io.Write("ab", 2), 2);
    EXPECT_EQ(io.Position(), 2);
    // The data ends at 2, so bytes 2 to 4 are filled with zeros and the length becomes 7.
    ASSERT_EQ(io.WriteAt(5, "xy", 2), 2);
    EXPECT_EQ(Contents(io), std::string("ab\0\0\0xy", 7));
    EXPECT_EQ(io.Position(), 2) << "WriteAt leaves the position alone";

    // Seeking past the end and writing fills the same way, across the growth of the buffer.
    ASSERT_EQ(io.Seek(1000, SEEK_MODE_SET), 1000);
    ASSERT_EQ(io.Write("z", 1), 1);
    off_t size = 0;
    ASSERT_EQ(io.GetSize(&size), B_OK);
    EXPECT_EQ(size, 1001);
    std::string contents = Contents(io);
    // The gap runs from the old end at 7 up to byte 999, which makes 993 zeros before the "z" at
    // 1000.
    EXPECT_EQ(contents.substr(7, 993), std::string(993, '\0'));
    EXPECT_EQ(contents.substr(0, 7), std::string("ab\0\0\0xy", 7));
    EXPECT_EQ(contents.back(), 'z');
}

TEST(MallocIO, ReadStopsAtTheEnd)
{
    BMallocIO io;
    io.Write("hello", 5);
    io.Seek(3, SEEK_MODE_SET);
    char buffer[8] = {};
    // From position 3 only two of the five bytes remain.
    EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "lo");
    EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 0);
    // Reading beyond the end gives 0 bytes, whereas a negative position is an error.
    EXPECT_EQ(io.ReadAt(100, buffer, 1), 0);
    EXPECT_EQ(io.ReadAt(-1, buffer, 1), B_BAD_VALUE);
    EXPECT_EQ(io.WriteAt(-1, buffer, 1), B_BAD_VALUE);
}

TEST(MallocIO, SetSizeTruncatesAndExtendsWithZeros)
{
    BMallocIO io;
    io.Write("abcdef", 6);
    ASSERT_EQ(io.SetSize(2), B_OK);
    EXPECT_EQ(Contents(io), "ab");
    // Growing again must give zeros and not bring back the "cd" that was cut off.
    ASSERT_EQ(io.SetSize(4), B_OK);
    EXPECT_EQ(Contents(io), std::string("ab\0\0", 4));
    EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
    EXPECT_EQ(io.Position(), 6) << "the position may stand past the end";
}

// Both position streams seek the same way; run the table against each.
template <typename Stream> class PositionSeek : public testing::Test
{
};

// Both stream types offer a member of the same name over the same ten digits, so one test body
// fits both.
struct MallocStream {
    MallocStream() { io.Write("0123456789", 10); }
    BMallocIO io;
};

struct MemoryStream {
    // Must stay ahead of io, since members are initialised in the order they are declared.
    char data[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    BMemoryIO io{static_cast<const void*>(data), sizeof(data)};
};

using Streams = testing::Types<MallocStream, MemoryStream>;
TYPED_TEST_SUITE(PositionSeek, Streams);

TYPED_TEST(PositionSeek, ModesAndNegativeResults)
{
    TypeParam stream;
    // Calls go through the base class, the interface both streams share.
    BPositionIO& io = stream.io;
    struct Case {
        off_t offset;
        uint32 mode;
        off_t expected;
    } cases[] = {
        {4, SEEK_MODE_SET, 4},
        {2, SEEK_MODE_CURRENT, 6},
        {-3, SEEK_MODE_CURRENT, 3},
        {-1, SEEK_MODE_END, 9},
        {5, SEEK_MODE_END, 15},
        {-1, SEEK_MODE_SET, B_BAD_VALUE},
        {-11, SEEK_MODE_END, B_BAD_VALUE},
        {0, 7, B_BAD_VALUE},
    };
    // The rows build on each other: 4, then 4 + 2 = 6, 6 - 3 = 3, 10 - 1 = 9 and 10 + 5 = 15. Past
    // the end is allowed, but 10 - 11 = -1 is not. This variable keeps the last successful
    // position.
    off_t position = 0;
    for (const Case& c : cases) {
        off_t result = io.Seek(c.offset, c.mode);
        EXPECT_EQ(result, c.expected) << c.offset << " mode " << c.mode;
        if (result >= 0)
            position = result;
        EXPECT_EQ(io.Position(), position) << "a failed seek leaves the position alone";
    }
    // Two bytes before the end is 8, so the read is cut to "89" and stops at 10.
    io.Seek(-2, SEEK_MODE_END);
    char buffer[4];
    EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 2);
    EXPECT_EQ(std::string(buffer, 2), "89");
    EXPECT_EQ(io.Position(), 10);
}

TEST(MemoryIO, ReadOnlyFormRejectsWrites)
{
    const char data[] = "fixed";
    // The pointer to const selects the read-only form; the size leaves out the terminating zero.
    BMemoryIO io(static_cast<const void*>(data), 5);
    EXPECT_EQ(io.Write("x", 1), B_NOT_ALLOWED);
    EXPECT_EQ(io.WriteAt(0, "x", 1), B_NOT_ALLOWED);
    EXPECT_EQ(io.SetSize(2), B_NOT_ALLOWED);
    EXPECT_STREQ(data, "fixed");
    EXPECT_EQ(io.Position(), 0);
}

TEST(MemoryIO, WritableFormNeverGrowsPastItsBuffer)
{
    char data[8] = "abcdefg";
    BMemoryIO io(static_cast<void*>(data), 8);
    // Shrinks the contents to "ab", while the capacity stays at 8.
    ASSERT_EQ(io.SetSize(2), B_OK);
    off_t size = 0;
    io.GetSize(&size);
    EXPECT_EQ(size, 2);

    // Writing past the current end zero-fills up to the write; the capacity cuts it short.
    EXPECT_EQ(io.WriteAt(4, "WXYZ!", 5), 4);
    // Bytes 2 and 3 are cleared, four bytes fit from 4 to 7, and the "!" is dropped, hence the
    // result 4.
    EXPECT_EQ(std::string(data, 8), std::string("ab\0\0WXYZ", 8));
    io.GetSize(&size);
    EXPECT_EQ(size, 8);
    // When not a single byte fits, the result is an error and not a count of 0.
    EXPECT_EQ(io.WriteAt(8, "!", 1), B_DEVICE_FULL);
    EXPECT_EQ(io.SetSize(9), B_DEVICE_FULL);

    io.Seek(0, SEEK_MODE_SET);
    EXPECT_EQ(io.Write("AB", 2), 2);
    EXPECT_EQ(io.Position(), 2);
    EXPECT_EQ(data[0], 'A');
}
