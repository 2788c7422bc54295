/*
 * Arithmetic on rectangles with inclusive edges. The methods that move edges change the rectangle
 * in place and return it for chaining, and their Copy forms run them on a copy; they do not look
 * at validity, while union and intersection treat an invalid rectangle as empty.
 */
#include <Rect.h>

#include <algorithm>
#include <cmath>

int32 BRect::IntegerWidth() const
{
    // The distance between the edges rounded up, not the number of pixels: (0, 0, 9, 9) gives 9.
    return int32(std::ceil(right - left));
}

int32 BRect::IntegerHeight() const
{
    return int32(std::ceil(bottom - top));
}

BRect& BRect::InsetBy(float dx, float dy)
{
    // Insetting by more than half the size leaves an invalid rectangle; negative values grow it.
    left += dx;
    right -= dx;
    top += dy;
    bottom -= dy;
    return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
    return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
    return OffsetBy(x - left, y - top);
}

BRect BRect::InsetByCopy(float dx, float dy) const
{
    return BRect(*this).InsetBy(dx, dy);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
    return BRect(*this).OffsetBy(dx, dy);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
    return BRect(*this).OffsetTo(x, y);
}

bool BRect::Contains(BPoint point) const
{
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

bool BRect::Contains(BRect rect) const
{
    return rect.IsValid() && Contains(rect.LeftTop()) && Contains(rect.RightBottom());
}

bool BRect::Intersects(BRect rect) const
{
    return (*this & rect).IsValid();
}

BRect BRect::operator|(BRect other) const
{
    if (!IsValid())
        return other;
    if (!other.IsValid())
        return *this;
    return BRect(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                 std::max(bottom, other.bottom));
}

BRect BRect::operator&(BRect other) const
{
    if (!IsValid() || !other.IsValid())
        return BRect();
    // Rectangles that do not meet cross over: (0, 0, 9, 9) and (10, 0, 19, 9) give left 10 and
    // right 9, which is invalid.
    return BRect(std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                 std::min(bottom, other.bottom));
}
