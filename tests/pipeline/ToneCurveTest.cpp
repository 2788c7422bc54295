#include <gtest/gtest.h>

#include "pipeline/ToneCurve.h"

namespace
{

TEST(ToneCurve, AllowsForDotGainAndKeepsToTheInkLimit)
{
    struct Case {
        ToneSetting setting;
        int halfGray; // the level 50 % gray becomes
        int black;    // and black
    };
    const Case cases[] = {
        {{1.0, 0.20}, 204, 0},   // plain paper: half coverage puts down a fifth of the dots
        {{1.0, 0.50}, 128, 0},   // no dot gain: the conversion as it stands
        {{0.75, 0.45}, 169, 64}, // film: three quarters of the ink at most
    };
    for (const Case& c : cases) {
        const ToneCurve curve(c.setting);
        EXPECT_EQ(curve.Level(255), 255);
        EXPECT_EQ(curve.Level(128), c.halfGray) << c.setting.halfToneCoverage;
        EXPECT_EQ(curve.Level(0), c.black) << c.setting.inkLimit;
        for (int gray = 1; gray < 256; ++gray)
            EXPECT_GE(curve.Level(gray), curve.Level(gray - 1));
    }
}

TEST(ToneCurve, AppliesToTheColourBytesOfEveryPixel)
{
    unsigned char pixels[2][8] = {{0, 128, 255, 7, 128, 128, 128, 7},
                                  {0, 0, 0, 0, 255, 255, 255, 255}};
    const PixelBuffer page{&pixels[0][0], 8, 2, 2, PixelLayout::kBGRX32};
    ToneCurve({1.0, 0.20}).Apply(page);
    const unsigned char expected[2][8] = {{0, 204, 255, 7, 204, 204, 204, 7},
                                          {0, 0, 0, 0, 255, 255, 255, 255}};
    EXPECT_EQ(0, memcmp(pixels, expected, sizeof(pixels)));
}

} // namespace
