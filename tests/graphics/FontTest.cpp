/*
 * Checks the system fonts, their measurements and text drawing against a few fixed expectations.
 * Measurements are compared mostly with one another, doubled size against single size or bold
 * against plain, so the tests don't depend on exact glyph widths. A last test draws one string on
 * two fresh canvases and compares the bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <Font.h>

#include "Canvas.h"

namespace
{

TEST(FontTest, SystemFontsAreDejaVu)
{
    struct {
        const BFont* font;
        const char* family;
        const char* style;
    } cases[] = {{be_plain_font, "DejaVu Sans", "Book"},
                 {be_bold_font, "DejaVu Sans", "Bold"},
                 {be_fixed_font, "DejaVu Sans Mono", "Book"}};
    for (const auto& c : cases) {
        const char* family;
        const char* style;
        c.font->GetFamilyAndStyle(&family, &style);
        EXPECT_STREQ(family, c.family);
        EXPECT_STREQ(style, c.style);
        EXPECT_EQ(c.font->Size(), 12);
        // A default BFont already has the plain font's size of 12, so setting the family and style
        // is enough to make it equal to each system font.
        BFont copy;
        EXPECT_EQ(copy.SetFamilyAndStyle(family, style), B_OK);
        EXPECT_TRUE(copy == *c.font);
    }
}

TEST(FontTest, HeightAndWidthScaleWithTheSize)
{
    BFont font(*be_plain_font);
    font_height height;
    font.GetHeight(&height);
    EXPECT_GT(height.ascent, 8);
    EXPECT_LT(height.ascent, 14);
    EXPECT_GT(height.descent, 1);
    EXPECT_GE(height.leading, 0);
    float width = font.StringWidth("Hello, world");
    EXPECT_GT(width, 50);
    // The second argument limits the measured length: 5 stops after "Hello".
    EXPECT_EQ(font.StringWidth("Hello, world", 5), font.StringWidth("Hello"));

    font.SetSize(24);
    font_height doubled;
    font.GetHeight(&doubled);
    // 24 is twice the default 12, so the ascent and the width must double too, within rounding.
    EXPECT_NEAR(doubled.ascent, 2 * height.ascent, 0.01);
    EXPECT_NEAR(font.StringWidth("Hello, world"), 2 * width, 0.01);

    // The fixed font's advances are all alike.
    EXPECT_FLOAT_EQ(be_fixed_font->StringWidth("iiii"), be_fixed_font->StringWidth("WWWW"));
    EXPECT_GT(be_bold_font->StringWidth("Hello"), be_plain_font->StringWidth("Hello"));
}

TEST(FontTest, MissingFacesAndBadInputChangeNothing)
{
    BFont font;
    EXPECT_EQ(font.SetFamilyAndStyle("No Such Family", nullptr), B_ERROR);
    EXPECT_EQ(font.SetFamilyAndStyle("DejaVu Sans", "Wobbly"), B_ERROR);
    EXPECT_TRUE(font == *be_plain_font);
    // Sizes of zero and below are ignored, so the font keeps its 12.
    font.SetSize(-3);
    font.SetSize(0);
    EXPECT_EQ(font.Size(), 12);
    // A stray byte is measured as a replacement character, never refused.
    EXPECT_GT(font.StringWidth("a\xff"
                               "b"),
              font.StringWidth("ab"));
    EXPECT_EQ(font.StringWidth(nullptr), 0);
}

TEST(FontTest, TextIsDrawnTheSameEveryTime)
{
    Canvas first(120, 20), second(120, 20);
    first.View()->DrawString("Deterministic", BPoint(2, 15));
    second.View()->DrawString("Deterministic", BPoint(2, 15));
    EXPECT_TRUE(first.SameBytes(second));
}

} // namespace
