#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <Bitmap.h>
#include <Region.h>
#include <Shape.h>
#include <View.h>

#include "Canvas.h"

namespace
{

constexpr uint32 kBlack = 0x000000;
constexpr uint32 kWhite = 0xffffff;
constexpr uint32 kRed = 0xff0000;
constexpr uint32 kBlue = 0x0000ff;

class ScaleTest : public testing::TestWithParam<float>
{
};

// An inclusive rectangle (l, t, r, b) covers (l, t)-(r + 1, b + 1), then the scale applies.
TEST_P(ScaleTest, RectanglesCoverTheirUnitsAndAbut)
{
    float s = GetParam();
    Canvas canvas(int32(30 * s), int32(20 * s), s);
    BView* view = canvas.View();
    view->SetHighColor(255, 0, 0);
    view->FillRect(BRect(2, 3, 9, 7));
    view->SetHighColor(0, 0, 255);
    view->FillRect(BRect(10, 3, 19, 7)); // abuts on the right
    view->FillRect(BRect(2, 8, 9, 8));   // abuts below, one unit high

    EXPECT_EQ(canvas.Count(kRed), int32(8 * s * 5 * s));
    EXPECT_EQ(canvas.Count(kBlue), int32(10 * s * 5 * s + 8 * s * s));
    EXPECT_EQ(canvas.Count(kRed, BRect(2 * s, 3 * s, 10 * s - 1, 8 * s - 1)), int32(8 * s * 5 * s));
    EXPECT_EQ(canvas.Pixel(int32(10 * s - 1), int32(3 * s)), kRed);
    EXPECT_EQ(canvas.Pixel(int32(10 * s), int32(3 * s)), kBlue);
    EXPECT_EQ(canvas.Pixel(int32(2 * s), int32(9 * s)), kWhite);
}

TEST_P(ScaleTest, OneUnitPenCoversWholeUnits)
{
    float s = GetParam();
    Canvas canvas(int32(20 * s), int32(20 * s), s);
    BView* view = canvas.View();
    view->StrokeLine(BPoint(2, 2), BPoint(10, 2));
    view->StrokeLine(BPoint(4, 5), BPoint(4, 12));
    // Each line covers the units from its start to its end, both included.
    EXPECT_EQ(canvas.Count(kBlack, BRect(2 * s, 2 * s, 11 * s - 1, 3 * s - 1)), int32(9 * s * s));
    EXPECT_EQ(canvas.Count(kBlack, BRect(4 * s, 5 * s, 5 * s - 1, 13 * s - 1)), int32(8 * s * s));
    EXPECT_EQ(canvas.Count(kBlack), int32(17 * s * s));
    EXPECT_EQ(view->PenLocation(), BPoint(4, 12));
}

TEST_P(ScaleTest, StrokeRectCoversTheEdgeUnits)
{
    float s = GetParam();
    Canvas canvas(int32(12 * s), int32(12 * s), s);
    canvas.View()->StrokeRect(BRect(1, 1, 8, 6));
    int32 edgeUnits = 2 * 8 + 2 * 4;
    EXPECT_EQ(canvas.Count(kBlack), int32(edgeUnits * s * s));
    EXPECT_EQ(canvas.Count(kBlack, BRect(2 * s, 2 * s, 8 * s - 1, 6 * s - 1)), 0);
    EXPECT_EQ(canvas.Pixel(int32(1 * s), int32(1 * s)), kBlack);
    EXPECT_EQ(canvas.Pixel(int32(9 * s - 1), int32(7 * s - 1)), kBlack);
}

TEST_P(ScaleTest, FillingTheBoundsCoversTheBitmap)
{
    float s = GetParam();
    // As the page rasterizer does it: a view the size of the bitmap, drawing scaled. Scaled
    // up, bounds that end within a pixel still cover it; at scale 1 a pixel belongs to the
    // rectangle that holds its centre, so the bounds end on whole pixels there.
    BRect frame = s > 1 ? BRect(0, 0, 37.4f, 21.2f) : BRect(0, 0, 37, 21);
    BBitmap bitmap(frame, B_RGB32, true);
    BView* view = new BView(frame, "", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
    bitmap.AddChild(view);
    view->SetScale(s);
    view->SetHighColor(10, 20, 30);
    view->FillRect(view->Bounds());
    const auto* bits = static_cast<const uint8*>(bitmap.Bits());
    for (int32 y = 0; y <= bitmap.Bounds().IntegerHeight(); y++) {
        for (int32 x = 0; x <= bitmap.Bounds().IntegerWidth(); x++) {
            const uint8* pixel = bits + y * bitmap.BytesPerRow() + 4 * x;
            ASSERT_TRUE(pixel[0] == 30 && pixel[1] == 20 && pixel[2] == 10) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaleTest, testing::Values(1.0f, 5.0f));

TEST(DrawingTest, ThickPenIsCentredOnTheUnits)
{
    Canvas canvas(20, 20);
    canvas.View()->SetPenSize(3);
    canvas.View()->StrokeLine(BPoint(5, 10), BPoint(12, 10));
    // Rows 9 to 11, columns 4 to 13: the square caps reach half a pen past each end.
    EXPECT_EQ(canvas.Count(kBlack), 3 * 10);
    EXPECT_EQ(canvas.Count(kBlack, BRect(4, 9, 13, 11)), 3 * 10);
}

TEST(DrawingTest, NothingIsAntiAliased)
{
    Canvas canvas(60, 40, 5);
    BView* view = canvas.View();
    view->FillEllipse(BRect(1, 1, 7, 6));
    view->StrokeArc(BRect(0, 0, 11, 7), 30, 200);
    view->FillTriangle(BPoint(9, 1), BPoint(11, 7), BPoint(8, 6));
    view->DrawString("Wg", BPoint(1, 7));
    EXPECT_EQ(canvas.Count(kBlack) + canvas.Count(kWhite), 60 * 40);
    EXPECT_GT(canvas.Count(kBlack), 0);
}

TEST(DrawingTest, PatternsRepeatInDevicePixels)
{
    Canvas canvas(16, 16, 5);
    BView* view = canvas.View();
    view->SetLowColor(255, 0, 0);
    view->FillRect(BRect(0, 0, 1, 1), B_MIXED_COLORS);
    for (int32 y = 0; y < 10; y++) {
        for (int32 x = 0; x < 10; x++)
            ASSERT_EQ(canvas.Pixel(x, y), (x + y) % 2 == 0 ? kBlack : kRed) << x << "," << y;
    }
    view->FillRect(BRect(2, 0, 2, 0), B_SOLID_LOW);
    EXPECT_EQ(canvas.Count(kRed, BRect(10, 0, 14, 4)), 25);
}

TEST(DrawingTest, DrawingModes)
{
    Canvas canvas(8, 3);
    BView* view = canvas.View();
    view->SetLowColor(255, 0, 0);
    view->SetDrawingMode(B_OP_OVER); // the pattern's low pixels stay as they were
    view->FillRect(BRect(0, 0, 7, 0), B_MIXED_COLORS);
    view->FillRect(BRect(0, 1, 7, 1), B_SOLID_LOW);
    view->SetDrawingMode(B_OP_ALPHA);
    view->SetHighColor(0, 0, 0, 128);
    view->FillRect(BRect(0, 2, 7, 2));
    EXPECT_EQ(canvas.Pixel(0, 0), kBlack);
    EXPECT_EQ(canvas.Pixel(1, 0), kWhite);
    EXPECT_EQ(canvas.Count(kWhite, BRect(0, 1, 7, 1)), 8);
    uint32 half = canvas.Pixel(3, 2);
    EXPECT_NEAR(int(half & 0xff), 127, 1);
    EXPECT_EQ(half, canvas.Pixel(4, 2));
}

TEST(DrawingTest, StateStackComposesOriginScaleAndClipping)
{
    Canvas canvas(40, 40);
    BView* view = canvas.View();
    view->SetOrigin(10, 10);
    view->SetScale(2);
    view->PushState();
    EXPECT_EQ(view->Scale(), 1);
    view->SetOrigin(2, 0); // in the scaled coordinates of the level below
    view->SetHighColor(255, 0, 0);
    BRegion clip(BRect(0, 0, 2, 2));
    view->ConstrainClippingRegion(&clip);
    view->FillRect(BRect(0, 0, 9, 9));
    view->PopState();
    EXPECT_EQ(view->HighColor(), make_color(0, 0, 0));
    // The level's area: x 10 + 2*2 = 14 to 14 + 3*2, y 10 to 16.
    EXPECT_EQ(canvas.Count(kRed), 36);
    EXPECT_EQ(canvas.Count(kRed, BRect(14, 10, 19, 15)), 36);
    view->FillRect(BRect(0, 0, 0, 0)); // the clipping went with the state
    EXPECT_EQ(canvas.Count(kBlack, BRect(10, 10, 11, 11)), 4);
}

TEST(DrawingTest, ClippingToAnEmptyRegionDrawsNothing)
{
    Canvas canvas(10, 10);
    BRegion empty;
    canvas.View()->ConstrainClippingRegion(&empty);
    canvas.View()->FillRect(canvas.View()->Bounds());
    EXPECT_EQ(canvas.Count(kWhite), 100);
    canvas.View()->ConstrainClippingRegion(nullptr);
    canvas.View()->FillRect(canvas.View()->Bounds());
    EXPECT_EQ(canvas.Count(kBlack), 100);
}

TEST(DrawingTest, DrawStringAdvancesThePenByTheStringWidth)
{
    Canvas canvas(100, 30);
    BView* view = canvas.View();
    view->MovePenTo(3, 20);
    view->DrawString("Hello");
    float width = view->StringWidth("Hello");
    EXPECT_GT(width, 20);
    EXPECT_FLOAT_EQ(view->PenLocation().x, 3 + width);
    EXPECT_EQ(view->PenLocation().y, 20);
    // The glyphs stand on the baseline and start near the pen.
    EXPECT_GT(canvas.Count(kBlack, BRect(3, 10, 30, 19)), 0);
    EXPECT_EQ(canvas.Count(kBlack, BRect(0, 21, 99, 29)), 0);
    EXPECT_EQ(canvas.Count(kBlack, BRect(0, 0, 2, 29)), 0);
}

// A bitmap of 360 dpi pixels drawn into 1/72 inch units at scale 5 lands pixel for pixel.
TEST(DrawingTest, BitmapDrawnAtTheMatchingScaleIsCopiedExactly)
{
    BBitmap image(BRect(0, 0, 19, 9), B_RGB32);
    auto* bits = static_cast<uint8*>(image.Bits());
    for (int32 y = 0; y < 10; y++) {
        for (int32 x = 0; x < 20; x++) {
            uint8* pixel = bits + y * image.BytesPerRow() + 4 * x;
            pixel[0] = uint8(x * 12);
            pixel[1] = uint8(y * 25);
            pixel[2] = uint8(x ^ y);
        }
    }
    Canvas canvas(40, 30, 5);
    canvas.View()->DrawBitmap(&image, BRect(1, 2, 4, 3)); // 4 by 2 units: 20 by 10 pixels
    for (int32 y = 0; y < 10; y++) {
        for (int32 x = 0; x < 20; x++) {
            uint32 want = (uint32(x ^ y) << 16) | (uint32(y * 25) << 8) | uint32(x * 12);
            ASSERT_EQ(canvas.Pixel(5 + x, 10 + y), want) << x << "," << y;
        }
    }
    EXPECT_EQ(canvas.Count(kWhite), 40 * 30 - 200);
}

// Lines one pixel wide, ten pixels apart, drawn ten times smaller: sampled at one point a
// device pixel they would all be missed; averaged, each device pixel is a tenth black.
TEST(DrawingTest, BitmapDrawnMuchSmallerKeepsItsInk)
{
    BBitmap image(BRect(0, 0, 199, 19), B_GRAY8);
    auto* bits = static_cast<uint8*>(image.Bits());
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 200; x++)
            bits[y * image.BytesPerRow() + x] = x % 10 == 3 ? 0 : 255;
    }
    Canvas canvas(20, 2);
    canvas.View()->DrawBitmap(&image, image.Bounds(), BRect(0, 0, 19, 1));
    for (int32 y = 0; y < 2; y++) {
        for (int32 x = 0; x < 20; x++) {
            const uint32 blue = canvas.Pixel(x, y) & 0xff;
            EXPECT_NEAR(blue, 255 * 9 / 10, 6) << x << "," << y;
        }
    }
}

// Bitmaps up to the largest the kit makes draw whole, scaled down or copied across the
// places where the painter cuts a large one into tiles.
TEST(DrawingTest, BitmapsAsLargeAsTheKitMakesDrawWhole)
{
    // Scaled down, a ramp along the long side: each device pixel averages the pixels it
    // covers, which is the ramp's value at its centre.
    struct Ramp {
        const char* name;
        BRect bounds;
        BRect destination;
    };
    const Ramp ramps[] = {
        {"widest, scaled down", BRect(0, 0, 32766, 7), BRect(0, 0, 99, 7)},
        {"tallest, scaled down", BRect(0, 0, 7, 32766), BRect(0, 0, 7, 99)},
    };
    for (const Ramp& c : ramps) {
        SCOPED_TRACE(c.name);
        BBitmap image(c.bounds, B_GRAY8);
        ASSERT_EQ(image.InitCheck(), B_OK);
        const bool wide = c.bounds.Width() > c.bounds.Height();
        const float length = std::max(c.bounds.Width(), c.bounds.Height()) + 1;
        auto* bits = static_cast<uint8*>(image.Bits());
        for (int32 y = 0; y <= int32(c.bounds.bottom); y++) {
            for (int32 x = 0; x <= int32(c.bounds.right); x++)
                bits[size_t(y) * size_t(image.BytesPerRow()) + size_t(x)] =
                    uint8((wide ? x : y) * 256 / int32(length));
        }
        Canvas canvas(int32(c.destination.right) + 1, int32(c.destination.bottom) + 1);
        canvas.View()->DrawBitmap(&image, image.Bounds(), c.destination);
        const float steps = std::max(c.destination.Width(), c.destination.Height()) + 1;
        int32 wrong = 0;
        for (int32 y = 0; y <= int32(c.destination.bottom); y++) {
            for (int32 x = 0; x <= int32(c.destination.right); x++) {
                const float centre = ((wide ? x : y) + 0.5f) / steps * 256;
                wrong += std::fabs(float(canvas.Pixel(x, y) & 0xff) - centre) > 2;
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Copied pixel for pixel across a tile edge: every pixel tells where it is, in twelve
    // bits for x and twelve for y.
    const BRect source(8170, 8180, 8219, 8199);
    BBitmap image(BRect(0, 0, 8299, 8299), B_RGB32);
    ASSERT_EQ(image.InitCheck(), B_OK);
    for (int32 y = int32(source.top); y <= int32(source.bottom); y++) {
        auto* row = reinterpret_cast<uint32*>(static_cast<uint8*>(image.Bits()) +
                                              size_t(y) * size_t(image.BytesPerRow()));
        for (int32 x = int32(source.left); x <= int32(source.right); x++)
            row[x] = (uint32(y & 0xfff) << 12) | uint32(x & 0xfff);
    }
    Canvas canvas(50, 20);
    canvas.View()->DrawBitmap(&image, source, BRect(0, 0, 49, 19));
    int32 wrong = 0;
    for (int32 y = 0; y < 20; y++) {
        for (int32 x = 0; x < 50; x++) {
            const uint32 pixel = canvas.Pixel(x, y);
            wrong += (pixel & 0xfff) != ((uint32(source.left) + uint32(x)) & 0xfff) ||
                     (pixel >> 12) != ((uint32(source.top) + uint32(y)) & 0xfff);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(DrawingTest, BitmapSourceOutsideTheBitmapIsNotDrawn)
{
    BBitmap image(BRect(0, 0, 3, 3), B_GRAY8);
    std::memset(image.Bits(), 0, size_t(image.BitsLength()));
    Canvas canvas(10, 10);
    // The preview window's call: the update rectangle as source and destination.
    canvas.View()->DrawBitmap(&image, BRect(2, 2, 9, 9), BRect(2, 2, 9, 9));
    EXPECT_EQ(canvas.Count(kBlack), 4);
    EXPECT_EQ(canvas.Count(kBlack, BRect(2, 2, 3, 3)), 4);
}

TEST(DrawingTest, ShapesAndPolygonsRunThroughUnitCentres)
{
    Canvas canvas(20, 20);
    BView* view = canvas.View();
    BShape shape;
    shape.MoveTo(BPoint(2, 2));
    shape.LineTo(BPoint(12, 2));
    shape.LineTo(BPoint(12, 12));
    shape.LineTo(BPoint(2, 12));
    shape.Close();
    view->FillShape(&shape);
    // Filled between the centres of units 2 and 12: pixel centres 2.5 to 12.5.
    EXPECT_EQ(canvas.Count(kBlack, BRect(3, 3, 11, 11)), 81);
    EXPECT_EQ(canvas.Count(kBlack, BRect(0, 0, 19, 1)), 0);
    EXPECT_EQ(canvas.Count(kBlack, BRect(13, 0, 19, 19)), 0);

    Canvas outline(20, 20);
    BPoint corners[4] = {BPoint(2, 2), BPoint(12, 2), BPoint(12, 12), BPoint(2, 12)};
    outline.View()->StrokePolygon(corners, 4);
    Canvas rect(20, 20);
    rect.View()->StrokeRect(BRect(2, 2, 12, 12));
    EXPECT_TRUE(outline.SamePixels(rect)) << outline.Picture() << rect.Picture();
}

// Small scenes compared with images drawn once and checked by eye.
struct Scene {
    const char* name;
    float scale;
    int32 columns;
    int32 rows;
    void (*draw)(BView*);
};

void AbuttingRects(BView* view)
{
    const rgb_color colors[] = {{200, 0, 0, 255}, {0, 150, 0, 255}, {0, 0, 200, 255}};
    for (int i = 0; i < 3; i++) {
        view->SetHighColor(colors[i]);
        view->FillRect(BRect(1 + 4 * i, 1, 4 + 4 * i, 4));
        view->SetHighColor(colors[(i + 1) % 3]);
        view->FillRect(BRect(1 + 4 * i, 5, 4 + 4 * i, 6));
    }
}

void ThickLine(BView* view)
{
    view->SetPenSize(3);
    view->StrokeLine(BPoint(2, 2), BPoint(13, 7));
    view->SetPenSize(1);
    view->StrokeLine(BPoint(2, 9), BPoint(13, 9));
}

void Ellipse(BView* view)
{
    view->FillEllipse(BRect(1, 1, 9, 6));
    view->StrokeEllipse(BRect(11, 1, 14, 8));
}

void Text(BView* view)
{
    view->DrawString("Stipple 0.1", BPoint(2, 13));
}

void ScaledBitmap(BView* view)
{
    BBitmap image(BRect(0, 0, 3, 1), B_RGB32);
    auto* pixels = static_cast<uint32*>(image.Bits());
    const uint32 colors[] = {0xff0000, 0x00ff00, 0x0000ff, 0x000000,
                             0xffff00, 0x00ffff, 0xff00ff, 0x808080};
    for (int i = 0; i < 8; i++)
        pixels[(i / 4) * (image.BytesPerRow() / 4) + i % 4] = colors[i];
    view->DrawBitmap(&image, BRect(1, 1, 8, 4)); // twice as large in each direction
}

class ReferenceTest : public testing::TestWithParam<Scene>
{
};

TEST_P(ReferenceTest, MatchesTheReferenceImage)
{
    const Scene& scene = GetParam();
    Canvas canvas(scene.columns, scene.rows, scene.scale);
    scene.draw(canvas.View());
    EXPECT_TRUE(canvas.MatchesReference(scene.name));
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReferenceTest,
                         testing::Values(Scene{"rects-1", 1, 14, 8, AbuttingRects},
                                         Scene{"rects-5", 5, 70, 40, AbuttingRects},
                                         Scene{"thick-line-1", 1, 16, 11, ThickLine},
                                         Scene{"thick-line-5", 5, 80, 55, ThickLine},
                                         Scene{"ellipse-1", 1, 16, 10, Ellipse},
                                         Scene{"ellipse-5", 5, 80, 50, Ellipse},
                                         Scene{"text-1", 1, 80, 18, Text},
                                         Scene{"text-5", 5, 400, 90, Text},
                                         Scene{"bitmap-1", 1, 10, 6, ScaledBitmap},
                                         Scene{"bitmap-5", 5, 50, 30, ScaledBitmap}),
                         [](const testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 c = c == '-' ? '_' : c;
                             return name;
                         });

} // namespace
