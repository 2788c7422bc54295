/*
 * Tests how BMessage flattens and unflattens, in memory and through streams. Good messages are
 * compared by their flat bytes, so Flat serves both to make input and to check results. Damaged
 * input is made with FlatBuilder or by cutting or patching a good message; it is read into a
 * message that already holds something and must leave it empty. ChunkedStream stands in for a
 * source that gives short reads or fails part way.
 */
#include <DataIO.h>
#include <Message.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FlatBuilder.h"

namespace
{

// Flatten gets exactly the size that FlattenedSize announced, so each use also checks that the two
// agree.
std::vector<char> Flat(const BMessage& message)
{
    ssize_t size = message.FlattenedSize();
    EXPECT_GT(size, 0);
    std::vector<char> data(static_cast<size_t>(size));
    EXPECT_EQ(message.Flatten(data.data(), size), B_OK);
    return data;
}

// One field of every kind, several with more than one item.
BMessage EveryKindOfField()
{
    // The nested message has fields of its own, and its what is the 0x5452494E the round trip
    // looks for.
    BMessage inner(four_char_code("TRIN"));
    inner.AddString("printer_file", "/var/spool/stipple/office");
    inner.AddInt32("depth", 1);

    BMessage message(0x6F6B6F6B);
    message.AddBool("bool", true);
    message.AddBool("bool", false);
    message.AddInt8("int8", -128);
    message.AddInt16("int16", 0x1234);
    message.AddInt32("copies", 1);
    message.AddInt32("copies", -2);
    message.AddInt64("xres", 360);
    message.AddFloat("scaling", 72.0f);
    message.AddDouble("double", -1.5e300);
    message.AddString("string", "");
    message.AddString("string", "two words");
    message.AddPoint("point", BPoint(-1.25f, 8));
    message.AddRect("paper_rect", BRect(0, 0, 612, 792));
    // The length is passed because the data begins with a NUL; the empty item after it gives the
    // field items of differing sizes.
    message.AddData("raw", B_RAW_TYPE, "\0\1\2", 3, false);
    message.AddData("raw", B_RAW_TYPE, "", 0, false);
    // The last argument marks the items as fixed in size: both are 2 bytes.
    message.AddData("pair", four_char_code("PAIR"), "ab", 2, true);
    message.AddData("pair", four_char_code("PAIR"), "cd", 2, true);
    message.AddMessage("inner", &inner);
    message.AddMessage("inner", &inner);
    return message;
}

// Hands out at most `chunk` bytes per call and counts what it gave; it has no position,
// so only reading exactly the message's bytes leaves the rest for the next reader.
class ChunkedStream : public BDataIO
{
public:
    ChunkedStream(std::vector<char> data, size_t chunk) : fData(std::move(data)), fChunk(chunk) {}

    ssize_t Read(void* buffer, size_t size) override
    {
        // The failure is looked for at the start of a call, so a read that begins before fFailAt
        // may run past it. With 7-byte chunks and fFailAt 5, a first call for 7 bytes or more
        // succeeds and the second fails.
        if (fFailAt >= 0 && fOffset >= size_t(fFailAt))
            return B_PERMISSION_DENIED;
        // With 10 bytes left and chunks of 7, large requests get 7, 3 and then 0, which is the end
        // of the stream.
        size_t count = std::min({size, fChunk, fData.size() - fOffset});
        std::memcpy(buffer, fData.data() + fOffset, count);
        fOffset += count;
        return ssize_t(count);
    }

    std::vector<char> fData;
    size_t fChunk;
    size_t fOffset = 0;
    ssize_t fFailAt = -1;
};

// Each check goes on after a failure, and the text names the case, so one run reports them all.
void ExpectEmptyAfter(status_t status, const BMessage& message, const std::string& what)
{
    EXPECT_EQ(status, B_BAD_DATA) << what;
    EXPECT_TRUE(message.IsEmpty()) << what;
    EXPECT_EQ(message.what, 0u) << what;
}

// A message holding a field, so that a failed unflatten visibly empties it.
BMessage Stale()
{
    // A what of 77 shows whether that is reset to 0 as well.
    BMessage message(77);
    message.AddInt32("stale", 1);
    return message;
}

} // namespace

TEST(MessageFlatten, TheLayoutIsTheDocumentedOne)
{
    BMessage message(0x5452494E);
    message.AddString("printer_file", "/x");
    message.AddInt32("copies", 2);
    // Numbers lie low byte first, so the type codes read backwards. The size is 20 for the header,
    // 10 + 12 + 4 + 3 for the string field and 10 + 6 + 4 + 4 for the int32 field, 73 in all. The
    // string's 3 bytes count its NUL.
    const unsigned char expected[] = {
        'S', 'M', 'S', 'G', 1, 0, 0, 0, 73, 0, 0, 0, // magic, version, flags, size
        0x4E, 0x49, 0x52, 0x54, 2, 0, 0, 0,          // what, field count
        0x52, 0x54, 0x53, 0x43, 0, 12, 1, 0, 0, 0,   // CSTR, variable, 12,
                                                     // 1 item
        'p', 'r', 'i', 'n', 't', 'e', 'r', '_', 'f', 'i', 'l', 'e', 3, 0, 0, 0, '/', 'x',
        0,                                                    // item size, item
        0x47, 0x4E, 0x4F, 0x4C, 1, 6, 1, 0, 0, 0,             // LONG, fixed, 6, 1
                                                              // item
        'c', 'o', 'p', 'i', 'e', 's', 4, 0, 0, 0, 2, 0, 0, 0, // item size, item
    };
    std::vector<char> flat = Flat(message);
    ASSERT_EQ(flat.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(flat.data(), expected, sizeof(expected)), 0);
}

TEST(MessageFlatten, EveryKindOfFieldRoundTripsThroughMemory)
{
    BMessage message = EveryKindOfField();
    std::vector<char> flat = Flat(message);

    // Old content must go: the stale field is looked for further down.
    BMessage sized = Stale();
    ASSERT_EQ(sized.Unflatten(flat.data(), flat.size()), B_OK);
    BMessage unsized;
    // Without a length, the size in the header is all there is to go by.
    ASSERT_EQ(unsized.Unflatten(flat.data()), B_OK);
    // Equal bytes cover names, types, flags, order and items at once; the lookups below check that
    // the values can also be read back.
    EXPECT_EQ(Flat(sized), flat);
    EXPECT_EQ(Flat(unsized), flat);

    EXPECT_EQ(sized.what, 0x6F6B6F6Bu);
    EXPECT_FALSE(sized.HasInt32("stale"));
    EXPECT_FALSE(sized.FindBool("bool", 1));
    EXPECT_EQ(sized.FindInt8("int8"), -128);
    EXPECT_EQ(sized.FindInt16("int16"), 0x1234);
    EXPECT_EQ(sized.FindInt32("copies", 1), -2);
    EXPECT_EQ(sized.FindInt64("xres"), 360);
    EXPECT_EQ(sized.FindFloat("scaling"), 72.0f);
    EXPECT_EQ(sized.FindDouble("double"), -1.5e300);
    EXPECT_STREQ(sized.FindString("string", 0), "");
    EXPECT_STREQ(sized.FindString("string", 1), "two words");
    EXPECT_EQ(sized.FindPoint("point"), BPoint(-1.25f, 8));
    EXPECT_EQ(sized.FindRect("paper_rect"), BRect(0, 0, 612, 792));
    const void* data;
    ssize_t size;
    ASSERT_EQ(sized.FindData("raw", B_RAW_TYPE, 0, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), std::string("\0\1\2", 3));
    ASSERT_EQ(sized.FindData("raw", B_RAW_TYPE, 1, &data, &size), B_OK);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(sized.FindData("pair", four_char_code("PAIR"), 1, &data, &size), B_OK);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size_t(size)), "cd");
    BMessage inner;
    // Index 1 is the second of the two copies, so the reader must have stepped over the first
    // correctly.
    ASSERT_EQ(sized.FindMessage("inner", 1, &inner), B_OK);
    EXPECT_EQ(inner.what, 0x5452494Eu);
    EXPECT_STREQ(inner.FindString("printer_file"), "/var/spool/stipple/office");

    BMessage empty(5);
    BMessage back;
    ASSERT_EQ(back.Unflatten(Flat(empty).data()), B_OK);
    EXPECT_EQ(back.what, 5u);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(MessageFlatten, StreamsStandRightAfterTheMessage)
{
    BMessage first = EveryKindOfField();
    BMessage second(2);
    second.AddInt32("copies", 3);

    BMallocIO io;
    // With text in front, the message starts at offset 4, so a reader that counted from the start
    // of the stream would be caught.
    io.Write("HEAD", 4);
    ssize_t firstSize = 0;
    ASSERT_EQ(first.Flatten(&io, &firstSize), B_OK);
    EXPECT_EQ(firstSize, first.FlattenedSize());
    ASSERT_EQ(second.Flatten(&io), B_OK);
    io.Write("TAIL", 4);

    io.Seek(4, SEEK_MODE_SET);
    BMessage read;
    ASSERT_EQ(read.Unflatten(&io), B_OK);
    // Reading stops on the byte after the message: 4 for HEAD and then the message's own length.
    EXPECT_EQ(io.Position(), 4 + firstSize);
    EXPECT_EQ(Flat(read), Flat(first));
    ASSERT_EQ(read.Unflatten(&io), B_OK);
    EXPECT_EQ(read.FindInt32("copies"), 3);
    char tail[4];
    ASSERT_EQ(io.Read(tail, 4), 4);
    EXPECT_EQ(std::string(tail, 4), "TAIL");

    // A stream without a position, handing out a byte at a time, is read no further.
    std::vector<char> bytes = Flat(first);
    bytes.insert(bytes.end(), {'n', 'e', 'x', 't'});
    // One byte a call means that a read asking for more comes back short and must be repeated.
    ChunkedStream chunked(bytes, 1);
    ASSERT_EQ(read.Unflatten(&chunked), B_OK);
    EXPECT_EQ(chunked.fOffset, bytes.size() - 4);
}

TEST(MessageFlatten, FlatteningChecksItsBufferAndTheSizeLimit)
{
    BMessage message = EveryKindOfField();
    std::vector<char> buffer(size_t(message.FlattenedSize()));
    EXPECT_EQ(message.Flatten(buffer.data(), ssize_t(buffer.size()) - 1), B_BUFFER_OVERFLOW);
    EXPECT_EQ(message.Flatten(static_cast<char*>(nullptr), 100), B_BAD_VALUE);
    EXPECT_EQ(message.Flatten(static_cast<BDataIO*>(nullptr)), B_BAD_VALUE);

    // Each item fits under the limit, together they do not.
    std::vector<char> block(size_t(33) << 20, 'b');
    // 33 MiB twice makes 66 MiB, over the 64 MiB limit.
    BMessage big;
    ASSERT_EQ(big.AddData("block", B_RAW_TYPE, block.data(), ssize_t(block.size())), B_OK);
    ASSERT_EQ(big.AddData("block", B_RAW_TYPE, block.data(), ssize_t(block.size())), B_OK);
    // The size type is signed, so an error code can come back in place of a size.
    EXPECT_EQ(big.FlattenedSize(), B_BAD_VALUE);
    BMallocIO io;
    EXPECT_EQ(big.Flatten(&io), B_BAD_VALUE);
    // A refused message must leave no partial bytes behind in the stream.
    EXPECT_EQ(io.BufferLength(), 0u);
    BMessage holder;
    EXPECT_EQ(holder.AddMessage("big", &big), B_BAD_VALUE);
}

TEST(MessageFlatten, EveryTruncationIsRejected)
{
    std::vector<char> flat = Flat(EveryKindOfField());
    // Length 0 is tried too, and the full length is left out because it would succeed.
    for (size_t length = 0; length < flat.size(); length++) {
        BMessage fromMemory = Stale();
        ExpectEmptyAfter(fromMemory.Unflatten(flat.data(), length), fromMemory,
                         "memory, " + std::to_string(length) + " bytes");

        BMemoryIO io(static_cast<const void*>(flat.data()), length);
        BMessage fromStream = Stale();
        ExpectEmptyAfter(fromStream.Unflatten(&io), fromStream,
                         "stream, " + std::to_string(length) + " bytes");
    }
}

TEST(MessageFlatten, DamagedFormsAreRejected)
{
    const std::string name = "copies";
    const std::vector<char> emptyMessage = FlatBuilder(0, 0).Finish();
    // Bytes takes text, hence the copy; the nested message itself is good and 20 bytes long, so it
    // is the item around it that is wrong.
    const std::string nested(emptyMessage.begin(), emptyMessage.end());
    const uint32 kFixed = 1;
    // The huge values also test the arithmetic: 0x40000000 items of 4 bytes make 2 to the power of
    // 32, which is 0 in 32 bits, and an item size of 0xFFFFFFF0 added to a 32-bit offset could
    // wrap. A thousand items of 0 bytes take no room, so a check against the bytes left would not
    // stop them. The nested garbage has 20 bytes, a header's length, so it cannot be turned away
    // for being shorter than one.
    struct Case {
        const char* what;
        std::vector<char> data;
    } cases[] = {
        {"no field where one is counted", FlatBuilder(1, 1).Finish()},
        {"bytes after the last field", FlatBuilder(1, 0).Bytes("x").Finish()},
        {"huge field count",
         FlatBuilder(1, 0xFFFFFFFF).Field(B_INT32_TYPE, kFixed, name, 1).U32(4).U32(1).Finish()},
        {"huge fixed item count",
         FlatBuilder(1, 1).Field(B_INT32_TYPE, kFixed, name, 0x40000000).U32(4).U32(1).Finish()},
        {"huge variable item count",
         FlatBuilder(1, 1).Field(B_RAW_TYPE, 0, name, 0xFFFFFFFF).U32(1).Bytes("x").Finish()},
        {"item size past the end",
         FlatBuilder(1, 1).Field(B_RAW_TYPE, 0, name, 1).U32(0xFFFFFFF0).Bytes("x").Finish()},
        {"zero items", FlatBuilder(1, 1).Field(B_INT32_TYPE, kFixed, name, 0).U32(4).Finish()},
        {"int32 of 8 bytes",
         FlatBuilder(1, 1).Field(B_INT32_TYPE, kFixed, name, 1).U32(8).U32(1).U32(0).Finish()},
        {"variable-size int32",
         FlatBuilder(1, 1).Field(B_INT32_TYPE, 0, name, 1).U32(4).U32(1).Finish()},
        {"fixed-size string", FlatBuilder(1, 1)
                                  .Field(B_STRING_TYPE, kFixed, name, 1)
                                  .U32(2)
                                  .Bytes(std::string("a\0", 2))
                                  .Finish()},
        {"empty fixed-size items",
         FlatBuilder(1, 1).Field(four_char_code("NONE"), kFixed, name, 1000).U32(0).Finish()},
        {"unknown flag",
         FlatBuilder(1, 1).Field(B_INT32_TYPE, kFixed | 2, name, 1).U32(4).U32(1).Finish()},
        {"string without NUL",
         FlatBuilder(1, 1).Field(B_STRING_TYPE, 0, name, 1).U32(3).Bytes("abc").Finish()},
        {"empty string item", FlatBuilder(1, 1).Field(B_STRING_TYPE, 0, name, 1).U32(0).Finish()},
        {"empty name", FlatBuilder(1, 1).Field(B_INT32_TYPE, kFixed, "", 1).U32(4).U32(1).Finish()},
        {"NUL in a name", FlatBuilder(1, 1)
                              .Field(B_INT32_TYPE, kFixed, std::string("a\0b", 3), 1)
                              .U32(4)
                              .U32(1)
                              .Finish()},
        {"name used twice", FlatBuilder(1, 2)
                                .Field(B_INT32_TYPE, kFixed, name, 1)
                                .U32(4)
                                .U32(1)
                                .Field(B_INT32_TYPE, kFixed, name, 1)
                                .U32(4)
                                .U32(2)
                                .Finish()},
        {"field of any type", FlatBuilder(1, 1).Field(B_ANY_TYPE, 0, name, 1).U32(0).Finish()},
        {"nested message shorter than its item", FlatBuilder(1, 1)
                                                     .Field(B_MESSAGE_TYPE, 0, name, 1)
                                                     .U32(uint32(nested.size() + 1))
                                                     .Bytes(nested)
                                                     .Bytes("x")
                                                     .Finish()},
        {"nested garbage", FlatBuilder(1, 1)
                               .Field(B_MESSAGE_TYPE, 0, name, 1)
                               .U32(20)
                               .Bytes(std::string(20, 'g'))
                               .Finish()},
    };
    for (const Case& c : cases) {
        BMessage message = Stale();
        ExpectEmptyAfter(message.Unflatten(c.data.data(), c.data.size()), message, c.what);
        // The stream gets the same message, which the first attempt should have emptied, so here
        // it is the status that tells.
        BMemoryIO io(static_cast<const void*>(c.data.data()), c.data.size());
        ExpectEmptyAfter(message.Unflatten(&io), message, std::string(c.what) + ", stream");
    }
}

TEST(MessageFlatten, DamagedHeadersAreRejected)
{
    BMessage sample(1);
    sample.AddInt32("copies", 1);
    // A good message of 44 bytes: 20 for the header and 10 + 6 + 4 + 4 for the field.
    const std::vector<char> good = Flat(sample);
    struct Case {
        const char* what;
        // Where the bytes go: the magic is at 0, the version at 4, the flags at 6 and the size at
        // 8. The sizes tried are 19, one less than a header; 45 and 43, around the true 44; and
        // 0x04000001, one byte over 64 MiB.
        size_t offset;
        std::vector<char> bytes;
    } cases[] = {
        {"magic", 0, {'s'}},
        {"version 2", 4, {2}},
        {"flags", 6, {1}},
        {"size below the header", 8, {19, 0, 0, 0}},
        {"size past the buffer", 8, {char(good.size() + 1), 0, 0, 0}},
        {"size a byte short", 8, {char(good.size() - 1), 0, 0, 0}},
        {"size over 64 MiB", 8, {1, 0, 0, 4}},
    };
    for (const Case& c : cases) {
        std::vector<char> data = good;
        std::copy(c.bytes.begin(), c.bytes.end(), data.begin() + ptrdiff_t(c.offset));
        BMessage message = Stale();
        ExpectEmptyAfter(message.Unflatten(data.data(), data.size()), message, c.what);
        BMemoryIO io(static_cast<const void*>(data.data()), data.size());
        ExpectEmptyAfter(message.Unflatten(&io), message, std::string(c.what) + ", stream");
    }
}

TEST(MessageFlatten, NestingDeeperThanSixteenLevelsIsRejected)
{
    // Wraps a flattened message as the only item of a message one level further out.
    auto wrap = [](const std::vector<char>& inner) {
        std::string bytes(inner.begin(), inner.end());
        return FlatBuilder(0, 1)
            .Field(B_MESSAGE_TYPE, 0, "inner", 1)
            .U32(uint32(bytes.size()))
            .Bytes(bytes)
            .Finish();
    };
    // The innermost message is empty, and each turn puts one more around it, so 16 turns leave it
    // 16 levels below the top.
    std::vector<char> flat = FlatBuilder(0, 0).Finish();
    for (int level = 0; level < 16; level++)
        flat = wrap(flat);
    BMessage message;
    EXPECT_EQ(message.Unflatten(flat.data(), flat.size()), B_OK) << "16 levels below the top";

    flat = wrap(flat);
    message = Stale();
    ExpectEmptyAfter(message.Unflatten(flat.data(), flat.size()), message, "17 levels");
}

TEST(MessageFlatten, StreamErrorsComeBackAsTheyAre)
{
    std::vector<char> flat = Flat(EveryKindOfField());
    // The offsets fail the first read, one within the 20-byte header and one beyond it, among the
    // fields.
    for (ssize_t failAt : {ssize_t(0), ssize_t(5), ssize_t(40)}) {
        ChunkedStream stream(flat, 7);
        stream.fFailAt = failAt;
        BMessage message = Stale();
        EXPECT_EQ(message.Unflatten(&stream), B_PERMISSION_DENIED) << failAt;
        EXPECT_TRUE(message.IsEmpty());
    }
    BMessage message = Stale();
    EXPECT_EQ(message.Unflatten(static_cast<BDataIO*>(nullptr)), B_BAD_VALUE);
    EXPECT_TRUE(message.IsEmpty());
    EXPECT_EQ(message.Unflatten(static_cast<const char*>(nullptr)), B_BAD_VALUE);
}

TEST(MessageFlatten, AClaimedSizeTheStreamDoesNotHoldFailsCleanly)
{
    // The header promises 64 MiB; the stream ends after a few bytes.
    std::vector<char> data = FlatBuilder(1, 0).Finish();
    // The size bytes 0, 0, 0, 4 make 0x04000000, which is 64 MiB and not a byte more, so it is the
    // missing data that must be noticed. The stream really holds 20 bytes.
    data[8] = 0;
    data[9] = 0;
    data[10] = 0;
    data[11] = 4;
    BMemoryIO io(static_cast<const void*>(data.data()), data.size());
    BMessage message = Stale();
    ExpectEmptyAfter(message.Unflatten(&io), message, "short stream");
}
