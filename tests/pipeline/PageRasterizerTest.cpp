#include <gtest/gtest.h>

#include <memory>

#include <BandedReplay.h>
#include <Bitmap.h>

#include "pipeline/PageRasterizer.h"
#include "pipeline/ToneCurve.h"

namespace
{

// A 720 x 360 dpi page widened from one drawn at 360 dpi: every pixel twice, toned on the way
// (white runs, grays and the last columns past the runs alike), whatever the bands the rows
// are split into.
TEST(PageRasterizer, WideningDoublesAndTonesEveryPixelInAnyBands)
{
    constexpr int32 kColumns = 29; // three runs of eight and a few more
    constexpr int32 kRows = 23;
    BBitmap narrow(BRect(0, 0, kColumns - 1, kRows - 1), 0, B_RGB32);
    ASSERT_EQ(narrow.InitCheck(), B_OK);
    const PixelBuffer from = pixels_of(narrow);
    for (int32 y = 0; y < kRows; ++y) {
        auto* row = reinterpret_cast<uint32*>(from.Row(y));
        for (int32 x = 0; x < kColumns; ++x)
            row[x] = (x + y) % 5 == 0 ? 0x00808080 + uint32(x) : 0x00FFFFFF;
    }
    const ToneCurve tone({1.0, 0.20});
    for (const ToneCurve* curve : {static_cast<const ToneCurve*>(nullptr), &tone}) {
        for (int bands : {1, 4, kRows}) {
            SCOPED_TRACE(testing::Message() << bands << " bands, tone " << (curve != nullptr));
            const BandCountOverride count(bands);
            std::unique_ptr<BBitmap> wide;
            ASSERT_EQ(PageRasterizer::Widen(narrow, curve, &wide), B_OK);
            const PixelBuffer to = pixels_of(*wide);
            ASSERT_EQ(to.columns, 2 * kColumns);
            ASSERT_EQ(to.rows, kRows);
            int32 wrong = 0;
            for (int32 y = 0; y < kRows; ++y) {
                const auto* in = reinterpret_cast<const uint32*>(from.Row(y));
                const auto* out = reinterpret_cast<const uint32*>(to.Row(y));
                for (int32 x = 0; x < kColumns; ++x) {
                    const uint32 expected = curve != nullptr ? curve->Pixel(in[x]) : in[x];
                    wrong += (out[2 * x] & 0xFFFFFF) != (expected & 0xFFFFFF);
                    wrong += (out[2 * x + 1] & 0xFFFFFF) != (expected & 0xFFFFFF);
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

} // namespace
