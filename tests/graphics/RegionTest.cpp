/*
 * Checks region arithmetic on rectangles whose edges are inclusive, so BRect(0, 0, 9, 9) covers 10
 * by 10. The tests build a region, then compare its frame and mostly the area summed over its
 * rectangles, which does not depend on how the region splits itself up. The union cases run
 * through one parameterized test; the others write out their steps.
 */
#include <gtest/gtest.h>

#include <Region.h>

namespace
{

// Sum of the areas of the region's rectangles, which must not overlap.
float CoveredArea(const BRegion& region)
{
    float area = 0;
    for (int32 i = 0; i < region.CountRects(); i++) {
        BRect rect = region.RectAt(i);
        area += (rect.Width() + 1) * (rect.Height() + 1);
        // Compares each pair once; an overlap would count its area twice, so it fails the test,
        // though the sum goes on.
        for (int32 j = i + 1; j < region.CountRects(); j++)
            EXPECT_FALSE(rect.Intersects(region.RectAt(j))) << i << " overlaps " << j;
    }
    return area;
}

TEST(RegionTest, EmptyRegionHasAnInvalidFrame)
{
    BRegion region;
    EXPECT_FALSE(region.Frame().IsValid());
    EXPECT_EQ(region.CountRects(), 0);
    region.Include(BRect()); // invalid rectangles add nothing
    EXPECT_FALSE(region.Frame().IsValid());
    EXPECT_FALSE(region.Contains(BPoint(0, 0)));
}

struct UnionCase {
    std::vector<BRect> rects;
    BRect frame;
    float area;
};

class RegionUnionTest : public testing::TestWithParam<UnionCase>
{
};

TEST_P(RegionUnionTest, FrameAndAreaOfTheUnion)
{
    BRegion region;
    for (BRect rect : GetParam().rects)
        region.Include(rect);
    EXPECT_EQ(region.Frame(), GetParam().frame);
    EXPECT_EQ(CoveredArea(region), GetParam().area);
}

// Areas count shared parts once: the second case subtracts the 81 by 71 overlap from (20, 30) to
// (100, 100), and the last adds 10 * 10 and 3 * 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionUnionTest,
    testing::Values(UnionCase{{BRect(0, 0, 100, 150)}, BRect(0, 0, 100, 150), 101 * 151},
                    // The page rasterizer's two pictures.
                    UnionCase{{BRect(0, 0, 100, 100), BRect(20, 30, 140, 120)},
                              BRect(0, 0, 140, 120),
                              101 * 101 + 121 * 91 - 81 * 71},
                    UnionCase{{BRect(36, 36, 136, 186)}, BRect(36, 36, 136, 186), 101 * 151},
                    // Abutting rectangles, a rectangle inside another, the same rectangle twice.
                    UnionCase{{BRect(0, 0, 9, 9), BRect(10, 0, 19, 9)}, BRect(0, 0, 19, 9), 200},
                    UnionCase{{BRect(0, 0, 9, 9), BRect(2, 2, 4, 4), BRect(0, 0, 9, 9)},
                              BRect(0, 0, 9, 9),
                              100},
                    UnionCase{{BRect(5, 5, 6, 6), BRect(0, 0, 9, 9)}, BRect(0, 0, 9, 9), 100},
                    UnionCase{{BRect(-10, -10, -1, -1), BRect(0.5f, 0.5f, 2.5f, 2.5f)},
                              BRect(-10, -10, 2.5f, 2.5f),
                              109}));

TEST(RegionTest, ContainsUsesTheAreaOfEachRectangle)
{
    BRegion region(BRect(0, 0, 9, 9));
    // The last column and row reach up to 10 but do not include it.
    EXPECT_TRUE(region.Contains(BPoint(9.5f, 9.5f)));
    EXPECT_FALSE(region.Contains(BPoint(10, 5)));
    EXPECT_FALSE(region.Contains(BPoint(-0.5f, 5)));
}

TEST(RegionTest, IntersectExcludeAndOffset)
{
    BRegion a;
    a.Include(BRect(0, 0, 9, 9));
    a.Include(BRect(20, 0, 29, 9));
    BRegion b(BRect(5, 5, 24, 14));
    // Leaves columns 5 to 9 and 20 to 24, each 5 by 5.
    a.IntersectWith(&b);
    EXPECT_EQ(a.Frame(), BRect(5, 5, 24, 9));
    EXPECT_EQ(CoveredArea(a), 25 + 25);

    // Cuts columns 5 to 7, leaving the left piece 2 by 5, so the frame now starts at 8.
    a.Exclude(BRect(0, 0, 7, 100));
    EXPECT_EQ(CoveredArea(a), 10 + 25);
    a.OffsetBy(100, 0);
    EXPECT_EQ(a.Frame(), BRect(108, 5, 124, 9));

    BRegion none;
    a.IntersectWith(&none);
    EXPECT_FALSE(a.Frame().IsValid());
}

} // namespace
