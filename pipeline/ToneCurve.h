#pragma once

#include "PixelBuffer.h"
#include "PrintMode.h"

// A dot-gain curve: the coverage c (0 white, 1 black) asked of a pixel becomes
// inkLimit * c^g, g chosen so that half coverage becomes the setting's halfToneCoverage.
// It is applied to every gray and colour byte of a page, in place, before halftoning.
class ToneCurve
{
public:
    explicit ToneCurve(const ToneSetting& setting);

    unsigned char Level(unsigned char gray) const { return fLevels[gray]; }
    // A 32-bit pixel toned, its fourth byte kept.
    uint32 Pixel(uint32 value) const
    {
        if ((value & kColourBytes) == kColourBytes)
            return value;
        return (value & ~kColourBytes) | uint32(fLevels[value & 0xFF]) |
               uint32(fLevels[(value >> 8) & 0xFF]) << 8 |
               uint32(fLevels[(value >> 16) & 0xFF]) << 16;
    }
    void Apply(const PixelBuffer& page) const;

private:
    static constexpr uint32 kColourBytes = 0x00FFFFFF;

    unsigned char fLevels[256];
};
