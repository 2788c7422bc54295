#pragma once

#include <Point.h>
#include <SupportDefs.h>

// A rectangle with inclusive right and bottom edges: (0, 0, 200, 200) spans 201 pixels in
// each direction. A rectangle whose right is less than its left (or bottom less than top)
// is invalid; the default one is invalid.
class BRect
{
public:
    float left = 0;
    float top = 0;
    float right = -1;
    float bottom = -1;

    constexpr BRect() = default;
    constexpr BRect(float left, float top, float right, float bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
    }
    constexpr BRect(BPoint leftTop, BPoint rightBottom)
        : left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
    {
    }

    void Set(float l, float t, float r, float b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }

    constexpr float Width() const { return right - left; }
    constexpr float Height() const { return bottom - top; }
    int32 IntegerWidth() const;
    int32 IntegerHeight() const;
    constexpr bool IsValid() const { return left <= right && top <= bottom; }

    constexpr BPoint LeftTop() const { return {left, top}; }
    constexpr BPoint RightBottom() const { return {right, bottom}; }
    constexpr BPoint LeftBottom() const { return {left, bottom}; }
    constexpr BPoint RightTop() const { return {right, top}; }

    BRect& InsetBy(float dx, float dy);
    BRect& OffsetBy(float dx, float dy);
    BRect& OffsetTo(float x, float y);
    BRect InsetByCopy(float dx, float dy) const;
    BRect OffsetByCopy(float dx, float dy) const;
    BRect OffsetToCopy(float x, float y) const;

    bool Contains(BPoint point) const;
    bool Contains(BRect rect) const;
    bool Intersects(BRect rect) const;

    // Smallest rectangle holding both; intersection (invalid when they do not meet).
    BRect operator|(BRect other) const;
    BRect operator&(BRect other) const;
    constexpr bool operator==(const BRect& other) const = default;
};
