/*
 * Checks the PackBits coder both ways: exact output for chosen inputs, and a round trip for random
 * lines. The Compress helper holds each result against the size bound and a guard area, and Decode
 * unpacks it again for comparison. The coder drops two or more zero bytes at the end of a line, so
 * a round trip gives the line back without that tail.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pipeline/PackBits.h"

namespace
{

using Bytes = std::vector<unsigned char>;

Bytes Compress(const Bytes& input)
{
    // The output runs into a guard area that must stay untouched.
    constexpr unsigned char kGuard = 0xA5;
    Bytes out(size_t(PackBits::MaxCompressedSize(int(input.size()))) + 16, kGuard);
    // A copy of its own, so that any read past the input shows under AddressSanitizer.
    const auto source = std::make_unique<unsigned char[]>(input.size());
    std::copy(input.begin(), input.end(), source.get());
    const int n = PackBits::Compress(source.get(), int(input.size()), out.data());
    EXPECT_GE(n, 0);
    EXPECT_LE(n, PackBits::MaxCompressedSize(int(input.size())));
    // The check starts at the end of the result, not at the bound, so the bytes between the two
    // must stay untouched as well.
    for (size_t i = size_t(n); i < out.size(); ++i)
        EXPECT_EQ(out[i], kGuard) << "written past the result at " << i;
    out.resize(size_t(n));
    return out;
}

bool Decode(const Bytes& packed, Bytes* out)
{
    std::vector<uint8> decoded;
    // The limit of 1 MiB is far above the longest random line, which stays below 1000 bytes.
    if (PackBits::Decompress(packed, 1 << 20, &decoded) != B_OK)
        return false;
    out->assign(decoded.begin(), decoded.end());
    return true;
}

Bytes Repeat(size_t count, unsigned char value)
{
    return Bytes(count, value);
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(PackBits, WorkedExamples)
{
    Bytes alternating;
    for (int i = 0; i < 200; ++i)
        alternating.push_back(i % 2 == 0 ? 0x01 : 0x02);
    // 200 bytes without a repeat need two literals: 0x7F heads 128 bytes, the most one literal
    // holds, and 0x47 (71) heads the other 72.
    const Bytes alternatingPacked = Concat({{0x7F},
                                            Bytes(alternating.begin(), alternating.begin() + 128),
                                            {0x47},
                                            Bytes(alternating.begin() + 128, alternating.end())});
    struct Case {
        Bytes input;
        Bytes output;
    };
    // A control byte n up to 0x7F is followed by n + 1 literal bytes; from 0x81 on it repeats the
    // next byte 257 - n times, so FE 07 is three 07. One closing zero is kept, as in 01 00. Of 129
    // times 0x11, a full repeat of 128 leaves one 0x11, which gets its own literal instead of
    // joining the 0x22 after it.
    const Case cases[] = {
        {{}, {}},
        {{0x05}, {0x00, 0x05}},
        {{0x01, 0x02, 0x03}, {0x02, 0x01, 0x02, 0x03}},
        {{0x01, 0x05, 0x05}, {0x00, 0x01, 0xFF, 0x05}},
        {{0x01, 0x02, 0x05, 0x05, 0x07}, {0x01, 0x01, 0x02, 0xFF, 0x05, 0x00, 0x07}},
        {{0x07, 0x07, 0x07, 0x01}, {0xFE, 0x07, 0x00, 0x01}},
        {{0x01, 0x02, 0x02, 0x03}, {0x00, 0x01, 0xFF, 0x02, 0x00, 0x03}},
        {{0x00, 0x00, 0x00, 0x00}, {}},
        {{0x01, 0x00, 0x00}, {0x00, 0x01}},
        {{0x01, 0x00}, {0x01, 0x01, 0x00}},
        {{0x00, 0x00, 0x05}, {0xFF, 0x00, 0x00, 0x05}},
        {{0x80, 0x80, 0x80, 0x00, 0x00, 0x40}, {0xFE, 0x80, 0xFF, 0x00, 0x00, 0x40}},
        {Concat({Repeat(130, 0x11), {0x22, 0x22}}), {0x81, 0x11, 0xFF, 0x11, 0xFF, 0x22}},
        {Concat({Repeat(129, 0x11), {0x22, 0x23, 0x23}}),
         {0x81, 0x11, 0x00, 0x11, 0x00, 0x22, 0xFF, 0x23}},
        {Repeat(256, 0x33), {0x81, 0x33, 0x81, 0x33}},
        {alternating, alternatingPacked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Compress(c.input), c.output) << "input of " << c.input.size() << " bytes";
}

// Lines built from runs, literals, long runs and zero tails, the shapes a page gives.
Bytes RandomLine(std::mt19937& random)
{
    Bytes line;
    const size_t length = random() % 600;
    // The last piece may overshoot the length drawn, and a length of 0 can leave the line empty.
    while (line.size() < length) {
        const unsigned char value = (random() % 4 == 0) ? 0 : static_cast<unsigned char>(random());
        switch (random() % 4) {
        case 0:
            line.push_back(value);
            break;
        case 1:
            line.insert(line.end(), 1 + random() % 4, value);
            break;
        case 2:
            // 100 to 299 equal bytes, so that some runs pass the 128 that one repeat can hold.
            line.insert(line.end(), 100 + random() % 200, value);
            break;
        default:
            for (unsigned n = random() % 300; n > 0; --n)
                line.push_back(static_cast<unsigned char>(random() % 3 == 0 ? line.size() : 0x5A));
        }
    }
    if (random() % 3 == 0)
        line.insert(line.end(), random() % 50, 0x00);
    return line;
}

TEST(PackBits, RandomLinesDecodeBackWithoutTheirZeroTail)
{
    std::mt19937 random(12345);
    for (int i = 0; i < 3000; ++i) {
        const Bytes line = RandomLine(random);
        Bytes expected = line;
        size_t zeros = 0;
        while (zeros < expected.size() && expected[expected.size() - 1 - zeros] == 0)
            ++zeros;
        // A single closing zero is no tail: 05 00 comes back whole, while 05 00 00 comes back as
        // 05.
        if (zeros >= 2)
            expected.resize(expected.size() - zeros);

        const Bytes packed = Compress(line);
        Bytes decoded;
        ASSERT_TRUE(Decode(packed, &decoded)) << "line " << i;
        ASSERT_EQ(decoded, expected) << "line " << i;
        // An empty result must mean that nothing is left to print, so a line of just one zero byte
        // still has to give output.
        EXPECT_EQ(packed.empty(), expected.empty()) << "line " << i;
    }
}

TEST(PackBits, WorstCaseReachesTheBound)
{
    for (int length : {1, 2, 3, 4, 299, 300, 383}) {
        Bytes line;
        // The pattern 10 20 20 costs the most: each three bytes become a literal and a repeat, 00
        // 10 FF 20, which is four. 300 bytes thus give 400, and 299 give 99 * 4 + 3 = 399.
        for (int i = 0; i < length; ++i)
            line.push_back(i % 3 == 0 ? 0x10 : 0x20);
        EXPECT_EQ(int(Compress(line).size()), PackBits::MaxCompressedSize(length))
            << "length " << length;
    }
}

TEST(PackBits, DecompressDecodesLiteralsRepeatsAndNoOps)
{
    std::vector<uint8> out;
    ASSERT_EQ(PackBits::Decompress(Bytes{0x01, 0x01, 0x02, 0xFF, 0x05, 0x80, 0x00, 0x07}, 64, &out),
              B_OK);
    EXPECT_EQ(out, (Bytes{0x01, 0x02, 0x05, 0x05, 0x07}));
    ASSERT_EQ(PackBits::Decompress(Bytes{0x81, 0x11}, 128, &out), B_OK);
    EXPECT_EQ(out, Bytes(128, 0x11));
    // The limit counts decoded bytes: the same two bytes unpack to 128, which fits in 128 and
    // fails at 127.
    EXPECT_EQ(PackBits::Decompress(Bytes{0x81, 0x11}, 127, &out), B_BAD_DATA);
}

} // namespace
