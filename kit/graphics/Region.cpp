/*
 * Keeps a set of pixels as disjoint rectangles. Each operation turns the stored inclusive
 * rectangles into half-open areas, cuts them with Intersection or Subtract, and stores the results
 * in inclusive form again. Include and Exclude can split rectangles and nothing joins them
 * afterwards, so the number of rectangles depends on how the region was built, not only on what it
 * covers.
 */
#include <Region.h>

#include <algorithm>

namespace
{

// Region arithmetic works on half-open areas [left, right) x [top, bottom), where it is
// exact; rectangles go in and out in their inclusive form.
struct Area {
    float left, top, right, bottom;

    // Written as a negation so that an area with a NaN edge counts as empty too.
    bool IsEmpty() const { return !(left < right && top < bottom); }
};

Area AreaOf(BRect rect)
{
    // (0, 0, 9, 9) becomes [0, 10) x [0, 10), and RectOf takes the 1 off again.
    return {rect.left, rect.top, rect.right + 1, rect.bottom + 1};
}

BRect RectOf(const Area& area)
{
    return BRect(area.left, area.top, area.right - 1, area.bottom - 1);
}

Area Intersection(const Area& a, const Area& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Appends the parts of `from` outside `hole` (at most four) to `out`.
void Subtract(const Area& from, const Area& hole, std::vector<Area>& out)
{
    Area cut = Intersection(from, hole);
    if (cut.IsEmpty()) {
        out.push_back(from);
        return;
    }
    // The strips above and below the cut take the full width, and the left and right pieces only
    // its height, so that none overlap. Taking [3, 6) x [3, 6) out of [0, 10) x [0, 10) leaves
    // rows 0 to 3 and 6 to 10 in full, and columns 0 to 3 and 6 to 10 between them.
    const Area pieces[] = {
        {from.left, from.top, from.right, cut.top},
        {from.left, cut.bottom, from.right, from.bottom},
        {from.left, cut.top, cut.left, cut.bottom},
        {cut.right, cut.top, from.right, cut.bottom},
    };
    for (const Area& piece : pieces) {
        if (!piece.IsEmpty())
            out.push_back(piece);
    }
}

} // namespace

BRegion::BRegion(BRect rect)
{
    Include(rect);
}

BRect BRegion::Frame() const
{
    BRect frame;
    // The default rectangle is invalid, and a union with an invalid one gives the other, so the
    // first rectangle starts the frame without pulling in (0, 0).
    for (const BRect& rect : fRects)
        frame = frame | rect;
    return frame;
}

int32 BRegion::CountRects() const
{
    return int32(fRects.size());
}

BRect BRegion::RectAt(int32 index) const
{
    if (index < 0 || index >= CountRects())
        return BRect();
    return fRects[size_t(index)];
}

bool BRegion::Contains(BPoint point) const
{
    // Tests the area and not the inclusive edges: x = 9.5 is inside a region made of (0, 0, 9, 9),
    // though BRect::Contains would refuse it.
    return std::any_of(fRects.begin(), fRects.end(), [&](const BRect& rect) {
        Area area = AreaOf(rect);
        return point.x >= area.left && point.x < area.right && point.y >= area.top &&
               point.y < area.bottom;
    });
}

bool BRegion::Intersects(BRect rect) const
{
    if (!rect.IsValid())
        return false;
    Area probe = AreaOf(rect);
    return std::any_of(fRects.begin(), fRects.end(), [&](const BRect& mine) {
        return !Intersection(AreaOf(mine), probe).IsEmpty();
    });
}

void BRegion::Set(BRect rect)
{
    MakeEmpty();
    Include(rect);
}

void BRegion::MakeEmpty()
{
    fRects.clear();
}

void BRegion::Include(BRect rect)
{
    if (!rect.IsValid())
        return;
    // Keep the rectangles disjoint: only the parts not yet covered are added.
    std::vector<Area> fresh{AreaOf(rect)};
    // Each stored rectangle cuts away what it already covers of the new one. When nothing is left,
    // the region held it all and stays as it was.
    for (const BRect& mine : fRects) {
        std::vector<Area> remaining;
        for (const Area& piece : fresh)
            Subtract(piece, AreaOf(mine), remaining);
        fresh.swap(remaining);
        if (fresh.empty())
            return;
    }
    for (const Area& piece : fresh)
        fRects.push_back(RectOf(piece));
}

void BRegion::Include(const BRegion* region)
{
    // Including a region in itself would add nothing.
    if (region == nullptr || region == this)
        return;
    for (const BRect& rect : region->fRects)
        Include(rect);
}

void BRegion::Exclude(BRect rect)
{
    if (!rect.IsValid())
        return;
    std::vector<Area> remaining;
    for (const BRect& mine : fRects)
        Subtract(AreaOf(mine), AreaOf(rect), remaining);
    // The pieces of disjoint rectangles are disjoint, so they can replace the old list without
    // going through Include.
    fRects.clear();
    for (const Area& piece : remaining)
        fRects.push_back(RectOf(piece));
}

void BRegion::IntersectWith(const BRegion* region)
{
    if (region == nullptr) {
        MakeEmpty();
        return;
    }
    if (region == this)
        return;
    // Both sets are disjoint, so their pairwise intersections are too.
    std::vector<BRect> result;
    for (const BRect& mine : fRects) {
        for (const BRect& theirs : region->fRects) {
            Area cut = Intersection(AreaOf(mine), AreaOf(theirs));
            if (!cut.IsEmpty())
                result.push_back(RectOf(cut));
        }
    }
    fRects.swap(result);
}

void BRegion::OffsetBy(float dx, float dy)
{
    for (BRect& rect : fRects)
        rect.OffsetBy(dx, dy);
}
