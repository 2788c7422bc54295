/*
 * Feeds made-up CUPS raster pages to RasterPage and checks the bitmap that comes out. A page goes
 * through Start with its header, WriteLine for its lines from the top down, and Finish, which
 * hands over the pixels; a header that makes no page is already refused by Start, with the reason
 * in Problem. The dot tests use a sheet one inch square with a single dot on white, so the dot's
 * place in the bitmap shows both the cropping to the margins and the scaling to the printer's
 * resolution.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <cups/raster.h>

#include "RasterPage.h"

namespace
{

// One inch of sheet each way; the bjc class's margins leave the dots from (50, 45) up to
// (310, 260) printable.
constexpr Margins kMargins{10, 9, 10, 20};
// The printer's resolution, both across and down. A point is 5 dots here, so the margins take 50
// dots at the left, 45 at the top, 50 at the right and 100 at the bottom, which puts the far edges
// at 360 - 50 = 310 and 360 - 100 = 260.
constexpr int kResolution = 360;

// A header Start accepts: 8-bit gray with one byte per pixel, so the bytes of a line equal its
// width. Tests that change the width or the pixel size have to change cupsBytesPerLine with it,
// unless the mismatch is what they test.
cups_page_header2_t GrayHeader(uint32 resolution, uint32 width, uint32 height)
{
    cups_page_header2_t header{};
    header.cupsColorSpace = CUPS_CSPACE_SW;
    header.cupsColorOrder = CUPS_ORDER_CHUNKED;
    header.cupsBitsPerColor = 8;
    header.cupsBitsPerPixel = 8;
    header.HWResolution[0] = header.HWResolution[1] = resolution;
    header.cupsWidth = width;
    header.cupsBytesPerLine = width;
    header.cupsHeight = height;
    return header;
}

// Feeds a white raster with one black dot at (x, y) of the sheet.
void FeedDot(RasterPage& page, const cups_page_header2_t& header, uint32 x, uint32 y)
{
    // x is used as a byte index, which fits only one byte per pixel; the sRGB test therefore fills
    // its lines itself.
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (uint32 row = 0; row < header.cupsHeight; row++) {
        // The same buffer serves every row, so it is whitened again; otherwise the dot would run
        // on down the page as a line.
        memset(line.data(), 0xFF, line.size());
        if (row == y)
            line[x] = 0;
        page.WriteLine(row, line.data());
    }
}

// Reads one byte per pixel, so it takes gray pages only. Pixels are listed row by row and from
// left to right in each, and expected lists must keep that order to compare equal.
std::vector<std::pair<int32, int32>> BlackPixels(const PixelBuffer& page)
{
    std::vector<std::pair<int32, int32>> black;
    for (int32 y = 0; y < page.rows; y++) {
        for (int32 x = 0; x < page.columns; x++) {
            if (page.Row(y)[x] == 0)
                black.emplace_back(x, y);
        }
    }
    return black;
}

} // namespace

TEST(RasterPageTest, KeepsTheDotsOfThePrintableAreaWhereTheyAre)
{
    RasterPage page(kMargins, kResolution, kResolution);
    const cups_page_header2_t header = GrayHeader(360, 360, 360);
    ASSERT_EQ(page.Start(header), B_OK);
    FeedDot(page, header, 60, 50);
    PixelBuffer pixels;
    ASSERT_EQ(page.Finish(&pixels), B_OK);
    // A column and a row more than the sheet's width and height, as the driver's bitmap.
    EXPECT_EQ(pixels.columns, 361);
    EXPECT_EQ(pixels.rows, 361);
    const std::vector<std::pair<int32, int32>> expected{{60, 50}};
    EXPECT_EQ(BlackPixels(pixels), expected);
}

TEST(RasterPageTest, DotsInTheMarginsAreLeftOut)
{
    // The first four dots lie just outside one edge each: column 49 before 50, row 44 above 45,
    // and column 310 and row 260, the first ones past the area. The last two are opposite corners
    // of the sheet.
    const std::pair<uint32, uint32> marginDots[] = {{49, 100},  {100, 44}, {310, 100},
                                                    {100, 260}, {0, 0},    {359, 359}};
    for (const auto& [x, y] : marginDots) {
        RasterPage page(kMargins, kResolution, kResolution);
        const cups_page_header2_t header = GrayHeader(360, 360, 360);
        ASSERT_EQ(page.Start(header), B_OK);
        FeedDot(page, header, x, y);
        PixelBuffer pixels;
        ASSERT_EQ(page.Finish(&pixels), B_OK);
        EXPECT_TRUE(BlackPixels(pixels).empty()) << x << ", " << y;
    }
}

TEST(RasterPageTest, ScalesOtherResolutionsToThePrinters)
{
    // At 180 dpi a dot covers two by two of the printer's, at 720 dpi half of one.
    struct Case {
        uint32 resolution, x, y;
        std::vector<std::pair<int32, int32>> expected;
    };
    // At 180 dpi the dot (30, 25) doubles to (60, 50) and fills columns 60 and 61 of rows 50 and
    // 51. At 720 dpi (120, 100) halves to (60, 50), while (121, 101) is passed over and leaves no
    // trace, so dots are picked and not merged.
    const Case cases[] = {
        {180, 30, 25, {{60, 50}, {61, 50}, {60, 51}, {61, 51}}},
        {720, 120, 100, {{60, 50}}},
        {720, 121, 101, {}},
    };
    for (const Case& c : cases) {
        RasterPage page(kMargins, kResolution, kResolution);
        // As many pixels as dots per inch keep the sheet at one inch, so the bitmap is 361 by 361
        // at every resolution.
        const uint32 size = c.resolution;
        const cups_page_header2_t header = GrayHeader(c.resolution, size, size);
        ASSERT_EQ(page.Start(header), B_OK);
        FeedDot(page, header, c.x, c.y);
        PixelBuffer pixels;
        ASSERT_EQ(page.Finish(&pixels), B_OK);
        EXPECT_EQ(pixels.columns, 361) << c.resolution;
        EXPECT_EQ(pixels.rows, 361) << c.resolution;
        EXPECT_EQ(BlackPixels(pixels), c.expected) << c.resolution;
    }
}

TEST(RasterPageTest, PlacesSrgbDotsOnA32BitPage)
{
    // A red dot keeps its colour in the page bitmap's layout (blue, green, red, unused), at
    // the sheet's place whatever the raster's resolution.
    struct Case {
        uint32 resolution, x, y;
        std::vector<std::pair<int32, int32>> expected;
    };
    // The last dot, (20, 20), lies in the left and top margins, so the page stays white.
    const Case cases[] = {
        {360, 60, 50, {{60, 50}}},
        {180, 30, 25, {{60, 50}, {61, 50}, {60, 51}, {61, 51}}},
        {360, 20, 20, {}},
    };
    for (const Case& c : cases) {
        RasterPage page(kMargins, kResolution, kResolution);
        // Only the colour space and the sizes that follow from three bytes per pixel change; each
        // colour keeps its 8 bits.
        cups_page_header2_t header = GrayHeader(c.resolution, c.resolution, c.resolution);
        header.cupsColorSpace = CUPS_CSPACE_SRGB;
        header.cupsBitsPerPixel = 24;
        header.cupsBytesPerLine = 3 * header.cupsWidth;
        ASSERT_EQ(page.Start(header), B_OK);
        std::vector<unsigned char> line(header.cupsBytesPerLine);
        for (uint32 row = 0; row < header.cupsHeight; row++) {
            memset(line.data(), 0xFF, line.size());
            // The raster holds red, green and blue in that order, so clearing the second and third
            // byte leaves pure red.
            if (row == c.y)
                line[3 * c.x + 1] = line[3 * c.x + 2] = 0;
            page.WriteLine(row, line.data());
        }
        PixelBuffer pixels;
        ASSERT_EQ(page.Finish(&pixels), B_OK);
        // The loop below steps four bytes per pixel and would misread any other layout, so the
        // test ends here if it differs.
        ASSERT_EQ(pixels.layout, PixelLayout::kBGRX32);
        EXPECT_EQ(pixels.columns, 361) << c.resolution;
        std::vector<std::pair<int32, int32>> red;
        for (int32 y = 0; y < pixels.rows; y++) {
            for (int32 x = 0; x < pixels.columns; x++) {
                const unsigned char* pixel = pixels.Row(y) + 4 * x;
                // The fourth byte is unused and left unchecked. Any pixel that is not white must
                // be pure red, which catches swapped channels as well as a misplaced dot.
                if (pixel[0] != 0xFF || pixel[1] != 0xFF || pixel[2] != 0xFF) {
                    EXPECT_TRUE(pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0xFF)
                        << x << ", " << y;
                    red.emplace_back(x, y);
                }
            }
        }
        EXPECT_EQ(red, c.expected) << c.resolution << ": " << c.x << ", " << c.y;
    }
}

TEST(RasterPageTest, APageCutShortIsNotFinished)
{
    RasterPage page(kMargins, kResolution, kResolution);
    const cups_page_header2_t header = GrayHeader(360, 360, 360);
    ASSERT_EQ(page.Start(header), B_OK);
    std::vector<unsigned char> line(360, 0xFF);
    // Only row 359 is missing. It lies in the bottom margin and would print nothing, yet the page
    // still counts as incomplete.
    for (uint32 y = 0; y < 359; y++)
        page.WriteLine(y, line.data());
    PixelBuffer pixels;
    EXPECT_EQ(page.Finish(&pixels), B_BAD_DATA);
}

TEST(RasterPageTest, RefusesHeadersThatMakeNoPage)
{
    // Each case spoils a valid header in one respect and gives the status Start must return, with
    // a part of the text expected in Problem where the wording matters.
    struct Case {
        const char* what;
        void (*change)(cups_page_header2_t*);
        status_t status;
        const char* problem = "";
    };
    const Case cases[] = {
        {"16-bit sRGB",
         [](cups_page_header2_t* h) {
             // Three colours of two bytes make 6 bytes per pixel. The sizes agree with each other,
             // so the depth alone is the reason for the refusal.
             h->cupsColorSpace = CUPS_CSPACE_SRGB;
             h->cupsBitsPerColor = 16;
             h->cupsBitsPerPixel = 48;
             h->cupsBytesPerLine = 6 * h->cupsWidth;
         },
         B_BAD_TYPE},
        {"Adobe RGB",
         [](cups_page_header2_t* h) {
             h->cupsColorSpace = CUPS_CSPACE_ADOBERGB;
             h->cupsBitsPerPixel = 24;
             h->cupsBytesPerLine = 3 * h->cupsWidth;
         },
         B_BAD_TYPE},
        {"sRGB with a gray line's bytes",
         [](cups_page_header2_t* h) {
             // The line keeps its 360 bytes where 3 * 360 = 1080 are needed. The format itself is
             // supported, hence B_BAD_DATA and not B_BAD_TYPE.
             h->cupsColorSpace = CUPS_CSPACE_SRGB;
             h->cupsBitsPerPixel = 24;
         },
         B_BAD_DATA, "bytes per line"},
        {"1-bit",
         [](cups_page_header2_t* h) {
             // Rounded up to whole bytes, 360 pixels take 45, so the line length is right and only
             // the depth is refused.
             h->cupsBitsPerPixel = h->cupsBitsPerColor = 1;
             h->cupsBytesPerLine = (h->cupsWidth + 7) / 8;
         },
         B_BAD_TYPE},
        {"banded", [](cups_page_header2_t* h) { h->cupsColorOrder = CUPS_ORDER_BANDED; },
         B_BAD_TYPE},
        {"no resolution", [](cups_page_header2_t* h) { h->HWResolution[1] = 0; }, B_BAD_DATA,
         "a resolution of 360x0 dpi"},
        {"no lines", [](cups_page_header2_t* h) { h->cupsHeight = 0; }, B_BAD_DATA,
         "360 by 0 pixels"},
        {"short lines", [](cups_page_header2_t* h) { h->cupsBytesPerLine = 100; }, B_BAD_DATA,
         "bytes per line"},
        {"wider than any bitmap",
         [](cups_page_header2_t* h) { h->cupsWidth = h->cupsBytesPerLine = 40000; }, B_BAD_DATA,
         "40000 by 360 pixels"},
        {"more lines than any bitmap", [](cups_page_header2_t* h) { h->cupsHeight = 32768; },
         B_BAD_DATA, "360 by 32768 pixels"},
        {"more pixels than any bitmap",
         [](cups_page_header2_t* h) {
             // At 4800 dpi 20000 pixels are about 4.2 inches, and either side is below the 32768
             // refused above; it is the product, 400 million pixels, that is too much.
             h->HWResolution[0] = h->HWResolution[1] = 4800;
             h->cupsWidth = h->cupsBytesPerLine = h->cupsHeight = 20000;
         },
         B_BAD_DATA, "20000 by 20000 pixels"},
        {"a resolution beyond any printer's",
         [](cups_page_header2_t* h) { h->HWResolution[0] = 100000; }, B_BAD_DATA, "100000x360 dpi"},
        {"a resolution below any printer's",
         [](cups_page_header2_t* h) { h->HWResolution[0] = h->HWResolution[1] = 1; }, B_BAD_DATA,
         "1x1 dpi"},
        {"a sheet larger than any the printer takes",
         [](cups_page_header2_t* h) {
             // The raster is modest, but 6500 / 72 = 90.3 and 1600 / 72 = 22.2 inches, which would
             // be 32500 by 8000 dots at the printer's 360 dpi.
             h->HWResolution[0] = h->HWResolution[1] = 72;
             h->cupsWidth = h->cupsBytesPerLine = 6500;
             h->cupsHeight = 1600;
         },
         B_BAD_DATA, "90.3 by 22.2 inches"},
        {"a sheet within its margins",
         [](cups_page_header2_t* h) { h->cupsWidth = h->cupsBytesPerLine = 90; }, B_BAD_DATA,
         "margins"},
    };
    // The last case is 90 dots wide, less than the 50 + 50 that the side margins take, so no
    // printable column is left.
    for (const Case& c : cases) {
        RasterPage page(kMargins, kResolution, kResolution);
        cups_page_header2_t header = GrayHeader(360, 360, 360);
        c.change(&header);
        EXPECT_EQ(page.Start(header), c.status) << c.what;
        EXPECT_NE(page.Problem().find(c.problem), std::string::npos)
            << c.what << ": " << page.Problem();
    }
}
