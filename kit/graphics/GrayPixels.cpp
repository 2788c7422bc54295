/*
 * Converts rows of pixels between 32-bit colour, 8-bit gray and packed bits. The two narrowing
 * conversions write their whole output while gathering differences in one mismatch word, and
 * report only at the end whether the result is exact, so a caller must discard the output on
 * false.
 */
#include "GrayPixels.h"

#include <cstring>

bool gray_from_opaque_pixels(const uint32* pixels, uint8* gray, size_t count)
{
    uint32 mismatch = 0;
    for (size_t x = 0; x < count; x++) {
        const uint32 pixel = pixels[x];
        const uint32 value = pixel & 0xff;
        // Zero only for an opaque gray: 0xff808080 gives value 0x80 and cancels out, while
        // 0xff808180 leaves 0x100.
        mismatch |= pixel ^ (0xff000000u | value * 0x010101u);
        gray[x] = uint8(value);
    }
    return mismatch == 0;
}

void opaque_pixels_from_gray(const uint8* gray, uint32* pixels, size_t count)
{
    for (size_t x = 0; x < count; x++)
        pixels[x] = 0xff000000u | uint32(gray[x]) * 0x010101u;
}

bool bits_from_bilevel_gray(const uint8* gray, uint8* bits, size_t count)
{
    constexpr uint64 kLowBits = 0x0101010101010101u;
    uint64 mismatch = 0;
    size_t x = 0;
    // Eight grays at a time: a byte is 0 or 255 when it is its low bit times 255, and the
    // multiplication gathers the eight low bits, the first byte's into the high bit.
    for (; x + 8 <= count; x += 8) {
        uint64 eight;
        std::memcpy(&eight, gray + x, 8);
        const uint64 low = eight & kLowBits;
        // A byte of 0x01 would have to be 0xff, so it leaves 0xfe.
        mismatch |= eight ^ (low * 0xff);
        bits[x / 8] = uint8(((low ^ kLowBits) * 0x8040201008040201u) >> 56);
    }
    if (x < count) {
        // Bits past the last pixel stay 0.
        uint8 last = 0;
        for (size_t i = 0; x + i < count; i++) {
            const uint8 value = gray[x + i];
            mismatch |= value != 0 && value != 0xff;
            last |= uint8(value == 0) << (7 - i);
        }
        bits[x / 8] = last;
    }
    return mismatch == 0;
}

namespace
{

uint32 PixelOfBit(const uint8* bits, size_t bit)
{
    return (bits[bit / 8] >> (7 - bit % 8)) & 1 ? 0xff000000u : 0xffffffffu;
}

} // namespace

void opaque_pixels_from_bits(const uint8* bits, size_t first, uint32* pixels, size_t count)
{
    size_t i = 0;
    // Single pixels up to a byte boundary: first = 3 takes five, then whole bytes follow.
    for (; i < count && (first + i) % 8 != 0; i++)
        pixels[i] = PixelOfBit(bits, first + i);
    const uint8* byte = bits + (first + i) / 8;
    for (; i + 8 <= count; i += 8, byte++) {
        // A set bit becomes an all-ones mask that clears the three colour bytes and keeps the top
        // one.
        for (uint32 k = 0; k < 8; k++)
            pixels[i + k] = 0xffffffffu ^ (0x00ffffffu & (0u - ((uint32(*byte) >> (7 - k)) & 1)));
    }
    for (; i < count; i++)
        pixels[i] = PixelOfBit(bits, first + i);
}

void gray_from_bits(const uint8* bits, uint8* gray, size_t count)
{
    for (size_t x = 0; x < count; x++)
        gray[x] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 0 : 0xff;
}
