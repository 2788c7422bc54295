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
    void Apply(const PixelBuffer& page) const;

private:
    unsigned char fLevels[256];
};
