#pragma once

#include <cstddef>

#include <SupportDefs.h>

// The per-pixel loops between 32-bit pixels (blue, green, red and a fourth byte) and 8-bit
// gray, where an opaque gray g is the pixel 0xFF000000 | g * 0x010101.

// The gray of every pixel into gray; false when a pixel is not an opaque gray (gray then
// holds the blue of every pixel).
bool gray_from_opaque_pixels(const uint32* pixels, uint8* gray, size_t count);

// Every gray as an opaque gray pixel.
void opaque_pixels_from_gray(const uint8* gray, uint32* pixels, size_t count);

// Grays that are all black (0) or white (255) as bits, eight a byte, the leftmost in the high
// bit, 1 for black; false when a gray is neither.
bool bits_from_bilevel_gray(const uint8* gray, uint8* bits, size_t count);

// count pixels from the bits, starting at bit first: opaque black for 1, opaque white for 0.
void opaque_pixels_from_bits(const uint8* bits, size_t first, uint32* pixels, size_t count);

// Every bit as a gray: 0 for 1, 255 for 0.
void gray_from_bits(const uint8* bits, uint8* gray, size_t count);
