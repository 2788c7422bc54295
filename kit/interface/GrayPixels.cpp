/*
 * Packs opaque gray 32-bit pixels into bytes and back.
 */
#include "GrayPixels.h"

bool gray_from_opaque_pixels(const uint32* pixels, uint8* gray, size_t count)
{
    uint32 mismatch = 0;
    for (size_t x = 0; x < count; x++) {
        const uint32 pixel = pixels[x];
        const uint32 value = pixel & 0xff;
        // Blue 0x80 expects 0xff808080; any other red, green or alpha leaves a bit in mismatch.
        // The output is complete even on false.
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
