#pragma once

#include <vector>

#include <Rect.h>

// A set of pixels in view coordinates, kept as rectangles that do not overlap. Rectangles
// follow the drawing rule: an inclusive rectangle (l, t, r, b) covers the area from (l, t)
// to (r + 1, b + 1), so (0, 0, 9, 9) and (10, 0, 19, 9) abut.
class BRegion
{
public:
    BRegion() = default;
    explicit BRegion(BRect rect);

    // The smallest rectangle enclosing the region; an invalid rectangle when it is empty.
    BRect Frame() const;
    int32 CountRects() const;
    // An invalid rectangle for an index out of range.
    BRect RectAt(int32 index) const;

    bool Contains(BPoint point) const;
    bool Intersects(BRect rect) const;

    void Set(BRect rect);
    void MakeEmpty();
    // Invalid rectangles add nothing.
    void Include(BRect rect);
    void Include(const BRegion* region);
    void Exclude(BRect rect);
    void IntersectWith(const BRegion* region);
    void OffsetBy(float dx, float dy);

private:
    std::vector<BRect> fRects;
};
