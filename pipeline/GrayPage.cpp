/*
 * Mixes the blue, green and red bytes of each four-byte pixel into one gray and writes it over all
 * three.
 */
#include "GrayPage.h"

namespace
{

// In 256ths, adding up to one whole so that white stays 255.
constexpr int kRedWeight = 77;
constexpr int kGreenWeight = 151;
constexpr int kBlueWeight = 28;
static_assert(kRedWeight + kGreenWeight + kBlueWeight == 256);

} // namespace

void make_page_gray(const PixelBuffer& page)
{
    if (page.layout == PixelLayout::kGray8)
        return;
    for (int32 y = 0; y < page.rows; ++y) {
        unsigned char* pixel = page.Row(y);
        // Adding 128 rounds to nearest: pure red gives (77 * 255 + 128) >> 8 = 77. The fourth byte
        // is kept.
        for (int32 x = 0; x < page.columns; ++x, pixel += 4) {
            const int gray =
                (kRedWeight * pixel[2] + kGreenWeight * pixel[1] + kBlueWeight * pixel[0] + 128) >>
                8;
            pixel[0] = pixel[1] = pixel[2] = static_cast<unsigned char>(gray);
        }
    }
}
