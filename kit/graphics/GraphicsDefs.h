#pragma once

#include <SupportDefs.h>

struct rgb_color {
    uint8 red;
    uint8 green;
    uint8 blue;
    uint8 alpha;

    constexpr bool operator==(const rgb_color& other) const = default;
};

inline constexpr rgb_color make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
    return rgb_color{red, green, blue, alpha};
}

// A view colour that leaves the view unfilled, so that its parent shows through.
inline constexpr rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

// An 8 by 8 one-bit pattern; a set bit takes the high colour, a clear bit the low colour.
struct pattern {
    uint8 data[8];
    constexpr bool operator==(const pattern& other) const = default;
};

inline constexpr pattern B_SOLID_HIGH = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
inline constexpr pattern B_MIXED_COLORS = {{0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
inline constexpr pattern B_SOLID_LOW = {{0, 0, 0, 0, 0, 0, 0, 0}};

// Colour spaces by their numbers.
enum color_space : uint32 {
    B_NO_COLOR_SPACE = 0,
    B_RGB32 = 8,       // bytes blue, green, red, and one with no colour
    B_RGBA32 = 0x2008, // bytes blue, green, red, alpha
    B_GRAY8 = 0x102,   // one byte a pixel, 0 black to 255 white
    B_GRAY1 = 0x101,   // one bit a pixel, 1 black and 0 white, the leftmost in a byte's high bit
};

enum drawing_mode : uint32 {
    B_OP_COPY = 0,
    B_OP_OVER = 1,
    B_OP_ALPHA = 10,
};
