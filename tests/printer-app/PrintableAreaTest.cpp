#include <gtest/gtest.h>

#include <vector>

#include "PrintableArea.h"

namespace
{

// A sheet of 6 by 5 pixels, black, in each layout, with padding after each row that Blank
// must leave alone: the area spans columns 1 to 3 and rows 1 and 2.
TEST(PrintableArea, BlanksOutsideTheAreaInTheBuffersLayout)
{
    constexpr unsigned char kPadding = 0x55;
    const PrintableArea area{1, 1, 4, 3};
    for (PixelLayout layout : {PixelLayout::kBGRX32, PixelLayout::kGray8}) {
        const int32 pixelBytes = bytes_per_pixel(layout);
        const int32 bytesPerRow = 6 * pixelBytes + 8;
        std::vector<unsigned char> bytes(size_t(bytesPerRow) * 5, kPadding);
        PixelBuffer sheet{bytes.data(), bytesPerRow, 6, 5, layout};
        for (int32 y = 0; y < 5; y++)
            std::fill_n(sheet.Row(y), 6 * pixelBytes, 0);
        area.Blank(sheet);
        for (int32 y = 0; y < 5; y++) {
            for (int32 x = 0; x < 6; x++) {
                const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
                for (int32 byte = 0; byte < pixelBytes; byte++)
                    ASSERT_EQ(sheet.Row(y)[x * pixelBytes + byte], inside ? 0 : 0xFF)
                        << "layout " << pixelBytes << ", pixel " << x << ", " << y;
            }
            for (int32 byte = 6 * pixelBytes; byte < bytesPerRow; byte++)
                ASSERT_EQ(sheet.Row(y)[byte], kPadding) << "layout " << pixelBytes << ", row " << y;
        }
    }
}

} // namespace
