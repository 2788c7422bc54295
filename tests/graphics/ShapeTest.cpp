/*
 * Builds one path and checks its bounds and stored operations, then clears it.
 */
#include <gtest/gtest.h>

#include <Shape.h>

namespace
{

TEST(ShapeTest, BoundsHoldEveryPointAndClearEmpties)
{
    BShape shape;
    EXPECT_FALSE(shape.Bounds().IsValid());
    shape.MoveTo(BPoint(10, 10));
    shape.LineTo(BPoint(20, 5));
    shape.BezierTo(BPoint(30, 40), BPoint(-5, 12), BPoint(15, 15));
    shape.Close();
    // Bounds take in the curve's control points; Close adds an operation but no point.
    EXPECT_EQ(shape.Bounds(), BRect(-5, 5, 30, 40));
    EXPECT_EQ(shape.Ops().size(), 4u);
    EXPECT_EQ(shape.Points().size(), 5u);
    shape.Clear();
    EXPECT_FALSE(shape.Bounds().IsValid());
    EXPECT_TRUE(shape.Ops().empty());
}

} // namespace
